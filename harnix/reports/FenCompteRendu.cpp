/*
 * A window for choosing a period and printing reports over it. The period boxes take their dates
 * from the shortcut buttons, the calendar or typing; the flag PeriodeChoisie gates CreerEtatCA and
 * is set by most of these paths. Each consumption button goes through Consommation. There,
 * CreerEtatCA copies the period's movement lines into table CA inside a transaction and reopens
 * RecordsetEtat on CA. Imprimer then hands the report file, title and table to MontrerEtat, which
 * shows a fresh viewer modally. Stock and employee reports skip the copy. The connection cn is
 * opened in Form_Load and closed in Form_Unload, and all queries go through it.
 */
#include "harnix/reports/FenCompteRendu.h"

#include "harnix/commun/Calendrier.h"
#include "harnix/commun/FenetrePrincipale.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/database/Schema.h"
#include "harnix/magasin/Periode.h"
#include "harnix/magasin/ValeursStockees.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "platform/ado/Catalogue.h"
#include "platform/ado/Transaction.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/forms/WaitPointer.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/win/Twips.h"

#include <QFocusEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// An OK button with an exclamation icon, used for every invalid-date message and the no-operations
// message.
constexpr int StyleMessage = forms::vbOKOnly + forms::vbExclamation;
// Shown only by Consommation, and only when it is not called silently.
constexpr const char* PasDOperations = "Il n'y a pas eu d'opérations sur cette période";

// Every movement line of the period, identical lines kept apart. The month's name (NomMois) is
// written with each line as it is copied: read here, it would be a value computed for every line
// and held with each.
const std::string& SelectionCA()
{
    using namespace database::schema;
    // Built once, on the first call; its two period parameters are the ones CreerEtatCA binds as
    // [DateDébut] and [DateFin].
    static const std::string texte =
        "SELECT " + std::string(ColonnesLigneCA) + ", DetailVente.NomFamille FROM " +
        std::string(MouvementsEtLignes) + " WHERE " + std::string(PeriodeDesMouvements);
    return texte;
}

// One employee report: the button caption and the report file's name without ".RPT".
struct Salarie
{
    const char* libelle;
    const char* nom;
};
// The order matters: an entry's position is both its index in CmdSalarie and the index
// CmdSalarie_Click looks up.
constexpr std::array<Salarie, 9> Salaries{{
    {"Salariés par Nom", "SalarieNom"},
    {"Salariés par Badge", "Salariebadge"},
    {"Salariés par Site", "Salariesite"},
    {"Salariés par Service", "SalarieService"},
    {"Salariés par Profil", "SalarieProfile"},
    {"Salariés par Taille chaussure", "SalarieTailleCh"},
    {"Salariés par Taille main", "SalarieTailleMa"},
    {"Salariés par No Matricule", "SalarieMatricule"},
    {"Salariés par No Machine", "SalarieParMachine"},
}};

} // namespace

// Lays out every control in twips, then wires each button to its handler. Report buttons run three
// to a row, and the close button and window height follow from how many rows there are.
FenCompteRendu::FenCompteRendu()
{
    setObjectName("FenCompteRendu");
    SetCaption("Report");

    Frame1 = new forms::Frame("Frame1", "Choix de la période d'édition", this);
    forms::MoveTwips(*Frame1, 120, 120, 11040, 1560);
    // A period box with its caption on its left.
    auto boite = [&](forms::Label*& label, const char* nomLabel, const char* libelle,
                     QLineEdit*& texte, const char* nom, int top) {
        label = new forms::Label(nomLabel, libelle, Frame1);
        forms::MoveTwips(*label, 240, top + 60, 900, 285);
        texte = new QLineEdit(Frame1);
        texte->setObjectName(nom);
        forms::MoveTwips(*texte, 1140, top, 1400, 345);
    };
    boite(Label1, "Label1", "Depuis", TextDebut, "TextDebut", 360);
    boite(Label2, "Label2", "Jusqu'à", TextFin, "TextFin", 840);
    SSCommandDate = new forms::CommandButton("SSCommandDate", "...", Frame1);
    SSCommandDate->setToolTip("Calendrier");
    forms::MoveTwips(*SSCommandDate, 2700, 620, 600, 400);
    auto raccourci = [&](const char* nom, const char* libelle, int left, int top) {
        auto* b = new forms::CommandButton(nom, libelle, Frame1);
        forms::MoveTwips(*b, left, top, 3660, 420);
        return b;
    };
    cmdDebutAnnee = raccourci("cmdDebutAnnee", "Depuis le début de l'année", 3480, 360);
    cmdDebutMois = raccourci("cmdDebutMois", "Depuis le début du mois", 7260, 360);
    cmdMoisDernier = raccourci("cmdMoisDernier", "Le mois dernier", 3480, 900);
    cmdSemaineDerniere = raccourci("cmdSemaineDerniere", "La semaine dernière", 7260, 900);

    Frame2 = new forms::Frame("Frame2", "Tri", this);
    forms::MoveTwips(*Frame2, 120, 1800, 11040, 720);
    SSOption2 = new forms::OptionButton("SSOption2", "Par référence", Frame2);
    forms::MoveTwips(*SSOption2, 240, 330, 2400, 300);
    SSOption1 = new forms::OptionButton("SSOption1", "Par désignation", Frame2);
    forms::MoveTwips(*SSOption1, 3480, 330, 2400, 300);
    SSOption2->SetValue(true);

    int rang = 0;
    // Places the buttons in reading order: for example, the fifth (rang 4) goes in column 1, row
    // 1, so left 120 + 3720 and top 2640 + 480.
    auto bouton = [&](const char* nom, const char* libelle) {
        auto* b = new forms::CommandButton(nom, libelle, this);
        forms::MoveTwips(*b, 120 + (rang % 3) * 3720, 2640 + (rang / 3) * 480, 3600, 420);
        ++rang;
        return b;
    };
    CmdCAparFamille = bouton("CmdCAparFamille", "Consommations par Familles");
    CmdConsoGlobal = bouton("CmdConsoGlobal", "Consommations par Articles");
    CmdConsoParFournisseur = bouton("CmdConsoParFournisseur", "Consommations par Fournisseurs");
    CmdConsoParProfile = bouton("CmdConsoParProfile", "Consommations par Profil");
    CmdConsoParSalarie = bouton("CmdConsoParSalarie", "Consommations par Salariés");
    CmdConsoParService = bouton("CmdConsoParService", "Consommations par Services");
    CmdConsoParSite = bouton("CmdConsoParSite", "Consommations par Sites");
    cmdConsoMensuel = bouton("cmdConsoMensuel", "Consommations Mensuelles");
    CmdConsoMensuelGraph = bouton("CmdConsoMensuelGraph", "Graphique mensuel");
    Command1 = bouton("Command1", "Consommations par Profil par salariés");
    Command2 = bouton("Command2", "Consommations Services par salariés");
    CmdArticleRupture = bouton("CmdArticleRupture", "Article à commander");
    cmdPaieModeJournalier = bouton("cmdPaieModeJournalier", "Article en stock");
    CmdValeurStock = bouton("CmdValeurStock", "Valeur du Stock");
    CmdValeurStockParFournisseur =
        bouton("CmdValeurStockParFournisseur", "Valeur du Stock par Fournisseur");
    // Rounds rang up to a multiple of three so the employee buttons start on a fresh row; the 15
    // buttons above leave it at 15, while 16 would become 18.
    rang = ((rang + 2) / 3) * 3;
    for (int i = 0; i < static_cast<int>(Salaries.size()); ++i) {
        // The buttons get an empty object name; the captured index alone tells them apart.
        auto& b = CmdSalarie.Add(i, bouton("", Salaries[static_cast<size_t>(i)].libelle));
        connect(&b, &QPushButton::clicked, this, [this, i] { CmdSalarie_Click(i); });
    }
    cmdClose = new forms::CommandButton("cmdClose", "&Fermer", this);
    // With 24 buttons there are (24 + 2) / 3 = 8 rows, so the close button sits at 2640 + 8 × 480
    // + 120 = 6600 twips.
    forms::MoveTwips(*cmdClose, 7560, 2640 + ((rang + 2) / 3) * 480 + 120, 3600, 420);
    Picture1 = new forms::PictureBox("Picture1", this);
    Picture1->hide();
    // The same 8 rows give a height of 2640 + 3840 + 720 = 7200 twips.
    resize(win::TwipsToPixels(11280), win::TwipsToPixels(2640 + ((rang + 2) / 3) * 480 + 720));

    connect(cmdDebutAnnee, &QPushButton::clicked, this, [this] { cmdDebutAnnee_Click(); });
    connect(cmdDebutMois, &QPushButton::clicked, this, [this] { cmdDebutMois_Click(); });
    connect(cmdMoisDernier, &QPushButton::clicked, this, [this] { cmdMoisDernier_Click(); });
    connect(cmdSemaineDerniere, &QPushButton::clicked, this,
            [this] { cmdSemaineDerniere_Click(); });
    connect(SSCommandDate, &QPushButton::clicked, this, [this] { SSCommandDate_Click(); });
    // The filter turns leaving either box into TextDebut_LostFocus or TextFin_LostFocus.
    TextDebut->installEventFilter(this);
    TextFin->installEventFilter(this);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // The file and title are captured by value, as the connected lambda outlives this call.
    auto conso = [&](forms::CommandButton* b, std::string fichier, std::string titre) {
        connect(b, &QPushButton::clicked, this,
                [this, fichier, titre] { Consommation(fichier, titre); });
    };
    conso(CmdCAparFamille, "ConsParFamille.RPT", "Consommations par Familles");
    conso(CmdConsoMensuelGraph, "ConsParMoisGrap.RPT", "Consommations Mensuel");
    conso(CmdConsoParFournisseur, "ConsParFournisseur.RPT", "Consommations par Fournisseurs");
    conso(CmdConsoParProfile, "ConsParProfile.RPT", "Consommations par Profil");
    conso(CmdConsoParSalarie, "ConsParSalarie.RPT", "Consommations par Salariés");
    conso(CmdConsoParService, "ConsParService.RPT", "Consommations par Services");
    conso(CmdConsoParSite, "ConsParSite.RPT", "Consommations par Sites");
    conso(cmdConsoMensuel, "ConsParMois.RPT", "Consommations Mensuel");
    conso(Command1, "ConsParProfileParSalarie.RPT", "Consommations par Profil par salarié");
    conso(Command2, "ConsParServiceParSalarie.RPT", "Consommations par Services par salarié");
    // The sort option picks the report file, and the call is silent, so a period without movements
    // shows no message here.
    connect(CmdConsoGlobal, &QPushButton::clicked, this, [this] {
        Consommation(SSOption2->Value() ? "ConsParRefGlobal.RPT" : "consParDesiGlobal.RPT",
                     "Consommations par Articles", true);
    });
    // The stock reports print straight from their table; they do not rebuild CA and do not depend
    // on PeriodeChoisie.
    connect(CmdArticleRupture, &QPushButton::clicked, this,
            [this] { Imprimer("ArticleRupture.RPT", "Article à commander", ""); });
    connect(cmdPaieModeJournalier, &QPushButton::clicked, this, [this] {
        Imprimer(SSOption2->Value() ? "StockParRef.RPT" : "StockParDesi.RPT", "Articles en stock",
                 "StockGlobal");
    });
    connect(CmdValeurStock, &QPushButton::clicked, this,
            [this] { Imprimer("ValeurStock.RPT", "Valeur du stock", "StockGlobal"); });
    connect(CmdValeurStockParFournisseur, &QPushButton::clicked, this,
            [this] { Imprimer("ValeurStockpardesi.RPT", "Valeur du stock", "StockGlobal"); });
}

bool FenCompteRendu::eventFilter(QObject* watched, QEvent* event)
{
    // Every leaving of a period box, changed or not; not the focus going to another window or
    // to the box's own menu.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason raison = static_cast<QFocusEvent*>(event)->reason();
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason) {
            if (watched == TextDebut)
                TextDebut_LostFocus();
            else if (watched == TextFin)
                TextFin_LostFocus();
        }
    }
    // The event is always passed on; this filter never swallows one.
    return forms::Form::eventFilter(watched, event);
}

// The order matters: cmdMoisDernier_Click sets PeriodeChoisie, and the next line then overwrites
// the boxes. The window therefore opens with a fixed start date up to today, and the flag is
// already set.
void FenCompteRendu::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    cn.Open(Global::ChaineConnexion);
    cmdMoisDernier_Click();
    EcrirePeriode(*Periode::LireDate("01/01/2005"), vb::Today());
}

// cancel is never set, so closing always goes ahead. The report recordset is closed before its
// command lets go of the connection, and the connection closes last. Closing also re-enables the
// main window if it is loaded.
void FenCompteRendu::Form_Unload(int& cancel)
{
    (void)cancel;
    if (RecordsetEtat.State() == ado::adStateOpen)
        RecordsetEtat.Close();
    CommandeEtat.ReleaseConnection();
    if (cn.State() == ado::adStateOpen)
        cn.Close();
    if (forms::Form* principale = FenetrePrincipale::Chargee())
        principale->setEnabled(true);
}

void FenCompteRendu::EcrirePeriode(vb::Date debut, vb::Date fin)
{
    TextDebut->setText(QString::fromStdString(Periode::TexteDate(debut)));
    TextFin->setText(QString::fromStdString(Periode::TexteDate(fin)));
}

void FenCompteRendu::cmdDebutAnnee_Click()
{
    // Unlike the other three shortcuts, this one leaves PeriodeChoisie as it is.
    const auto p = Periode::DebutAnnee(vb::Today());
    EcrirePeriode(p.debut, p.fin);
}

void FenCompteRendu::cmdDebutMois_Click()
{
    const auto p = Periode::DebutMois(vb::Today());
    EcrirePeriode(p.debut, p.fin);
    PeriodeChoisie = true;
}

void FenCompteRendu::cmdMoisDernier_Click()
{
    const auto p = Periode::MoisDernier(vb::Today());
    EcrirePeriode(p.debut, p.fin);
    PeriodeChoisie = true;
}

void FenCompteRendu::cmdSemaineDerniere_Click()
{
    const auto p = Periode::SemaineDerniere(vb::Today());
    EcrirePeriode(p.debut, p.fin);
    PeriodeChoisie = true;
}

// The flag is set before the calendar opens, so it stays set even if the calendar is closed
// without a pick.
void FenCompteRendu::SSCommandDate_Click()
{
    PeriodeChoisie = true;
    Calendrier& calendrier = forms::form<Calendrier>();
    // Only a range picked in the calendar changes the boxes.
    bool choisi = false;
    // The lambda holds a reference to the local choisi, so it is disconnected as soon as the modal
    // Show returns, before choisi goes out of scope.
    const QMetaObject::Connection lien =
        connect(calendrier.calendar1, &forms::MonthView::Click, this, [&choisi] { choisi = true; });
    calendrier.Show(forms::Modal);
    disconnect(lien);
    // The boxes take Global::PeriodeDebut and Global::PeriodeFin only after a click in the month
    // view.
    if (choisi)
        EcrirePeriode(Global::PeriodeDebut, Global::PeriodeFin);
}

// Only warns: the text stays in the box, and LirePeriode checks it again before any report.
void FenCompteRendu::TextDebut_LostFocus()
{
    PeriodeChoisie = true;
    if (!Periode::LireDate(TextDebut->text().toStdString()))
        forms::MsgBox("La date de départ n'est pas valide", StyleMessage);
}

void FenCompteRendu::TextFin_LostFocus()
{
    PeriodeChoisie = true;
    if (!Periode::LireDate(TextFin->text().toStdString()))
        forms::MsgBox("La date de fin n'est pas valide", StyleMessage);
}

// The start is checked first, so only one message appears even if both dates are invalid. On
// failure, debut and fin are left untouched.
bool FenCompteRendu::LirePeriode(vb::Date& debut, vb::Date& fin)
{
    const auto d = Periode::LireDate(TextDebut->text().toStdString());
    if (!d) {
        forms::MsgBox("La date de départ n'est pas valide", StyleMessage);
        return false;
    }
    const auto f = Periode::LireDate(TextFin->text().toStdString());
    if (!f) {
        forms::MsgBox("La date de fin n'est pas valide", StyleMessage);
        return false;
    }
    debut = *d;
    fin = *f;
    return true;
}

// Returns Aucune without touching the database when no period was chosen. It returns Echec after
// LirePeriode or AfficherErreur has already shown a message. Lignes means CA was refilled and
// RecordsetEtat is open on it.
FenCompteRendu::ResultatCA FenCompteRendu::CreerEtatCA()
{
    if (!PeriodeChoisie)
        return ResultatCA::Aucune;
    vb::Date debut, fin;
    if (!LirePeriode(debut, fin))
        return ResultatCA::Echec;
    if (RecordsetEtat.State() == ado::adStateOpen)
        RecordsetEtat.Close();
    forms::SetMousePointer(forms::MousePointer::Hourglass);
    forms::ShowMousePointerNow();
    try {
        ValeursStockees::VerifierDatesPeriode(cn, debut, fin);
        long lignes = 0;
        {
            ado::Command cmdLocal;
            cmdLocal.SetActiveConnection(cn);
            cmdLocal.SetCommandText(SelectionCA());
            cmdLocal.Parameters() = {{"[DateDébut]", "DateTime", vb::Variant(debut)},
                                     {"[DateFin]", "DateTime", vb::Variant(fin)}};
            // Read before the transaction: the file's read lock goes with the end of the read.
            ado::Recordset rsLocal;
            rsLocal.SetClientCursor(ado::adLockPessimistic);
            rsLocal.Open(cmdLocal);
            // Counted before the copy, so this count decides both the return value and whether CA
            // is opened.
            lignes = rsLocal.RecordCount();
            cn.Execute(database::schema::CreateTemporaryCA());
            // The old rows go only when the new ones are all written; the file is not locked.
            ado::RunInTransaction(
                cn, [&] { CopierDansCA(rsLocal); }, ado::TransactionScope::TemporaryTables);
            rsLocal.Close();
            cmdLocal.ReleaseConnection();
        }
        // The rows are read from CA once the selection no longer holds them.
        if (lignes > 0) {
            // CommandeEtat already points at cn, as CopierDansCA set its connection during the
            // transaction.
            CommandeEtat.SetCommandText("CA");
            RecordsetEtat.Open(CommandeEtat);
        }
        // On success the hourglass is cleared only after CA is open; on failure the catch below
        // clears it.
        forms::SetMousePointer(forms::MousePointer::Default);
        return lignes > 0 ? ResultatCA::Lignes : ResultatCA::Aucune;
    } catch (const vb::Error& e) {
        if (RecordsetEtat.State() == ado::adStateOpen)
            RecordsetEtat.Close();
        forms::SetMousePointer(forms::MousePointer::Default);
        FnTundrel::AfficherErreur("CreerEtatCA", e);
        return ResultatCA::Echec;
    }
}

// Empties CA even when the selection is empty, so a period without movements leaves CA with no
// rows. Each row's values are NomMois first, then the selection's columns in their order.
void FenCompteRendu::CopierDansCA(const ado::Recordset& selection)
{
    CommandeEtat.SetActiveConnection(cn);
    CommandeEtat.SetCommandText("DELETE  FROM CA");
    RecordsetEtat.SetClientCursor(ado::adLockPessimistic);
    CommandeEtat.Execute();
    const long lignes = selection.RecordCount();
    if (lignes == 0)
        return;
    const ado::Fields champs = selection.Fields();
    std::vector<std::string> noms{"NomMois"};
    for (long i = 0; i < champs.Count(); ++i)
        noms.push_back(champs.Item(i).Name());
    std::vector<vb::Variant> valeurs(noms.size());
    // LaDate's position among the values, which is one more than its column in the selection
    // because NomMois comes first.
    const size_t laDate =
        static_cast<size_t>(std::find(noms.begin(), noms.end(), "LaDate") - noms.begin());
    // Format(LaDate, "mmmm"), once for each month.
    std::array<vb::Variant, 12> nomsDesMois;
    auto nomDuMois = [&](const vb::Variant& date) {
        // A value that reads as no date has no month; the copy names it.
        if (date.Type() != vb::VarType::Date)
            return vb::Variant::Null();
        // Month 3 uses slot 2, and each month's name is formatted only the first time it is seen.
        vb::Variant& nom = nomsDesMois.at(static_cast<size_t>(vb::Month(date.DateValue()) - 1));
        if (nom.IsEmpty())
            nom = vb::Variant(vb::Format(date, "mmmm"));
        return nom;
    };
    // RecordsetEtat keeps every row it adds: it is opened again on no rows every so many rows,
    // so that it never holds what the selection holds.
    constexpr long LignesParLot = 4096;
    CommandeEtat.SetCommandText("CA WHERE 1 = 0");
    // Rows are counted from 1. A batch reopens RecordsetEtat at rows 1, 4097, 8193 and so on, so
    // 10000 rows open it 3 times.
    for (long r = 1; r <= lignes; ++r) {
        if ((r - 1) % LignesParLot == 0) {
            if (RecordsetEtat.State() == ado::adStateOpen)
                RecordsetEtat.Close();
            RecordsetEtat.Open(CommandeEtat);
        }
        // Value i comes from the selection's column i − 1.
        for (size_t i = 1; i < noms.size(); ++i)
            valeurs[i] = selection.ValueAt(r, static_cast<long>(i - 1));
        valeurs[0] = nomDuMois(valeurs.at(laDate));
        // The values move into the row: each one is read again for the next.
        ValeursStockees::AjouterLigne(RecordsetEtat, noms, std::move(valeurs), selection, r);
    }
    // Left closed: CreerEtatCA opens RecordsetEtat on the whole of CA afterwards.
    RecordsetEtat.Close();
}

// Builds {champ}>=Date(y,m,d) and {champ}<=Date(y,m,d), both ends inclusive and without zero
// padding. An empty field gives an empty formula, and Imprimer always passes an empty field.
std::string FenCompteRendu::CreerFormuleSelection(const std::string& champ, vb::Date debut,
                                                  vb::Date fin)
{
    if (champ.empty())
        return {};
    auto d = [](vb::Date date) {
        return "Date(" + std::to_string(vb::Year(date)) + "," + std::to_string(vb::Month(date)) +
               "," + std::to_string(vb::Day(date)) + ")";
    };
    return "{" + champ + "}>=" + d(debut) + " and {" + champ + "}<=" + d(fin);
}

// Runs the stored procedure ajout with the period bound by name to [DateDébut] and [DateFin]; any
// other parameters keep their values. It then returns whether etat holds any rows. It returns
// false after a message on an invalid period or a raised error.
bool FenCompteRendu::ExecuterAjout(const char* ajout, const char* etat)
{
    try {
        vb::Date debut, fin;
        if (!LirePeriode(debut, fin))
            return false;
        ValeursStockees::VerifierDatesPeriode(cn, debut, fin);
        ado::Command commande = ado::ProcedureCommand(cn, ajout);
        for (ado::QueryParameter& p : commande.Parameters()) {
            if (p.name == "[DateDébut]")
                p.value = vb::Variant(debut);
            else if (p.name == "[DateFin]")
                p.value = vb::Variant(fin);
        }
        commande.Execute();
        ado::Command cmdLocal;
        ado::Recordset rs;
        rs.OpenClient(cmdLocal, cn, etat, ado::adLockPessimistic);
        const bool resultat = rs.RecordCount() > 0;
        rs.Close();
        cmdLocal.ReleaseConnection();
        return resultat;
    } catch (const vb::Error& e) {
        FnTundrel::AfficherErreur(e.Description(), e);
        return false;
    }
}

bool FenCompteRendu::CreerEtatSuiviParHeure()
{
    return ExecuterAjout("AjoutSuiviParHeure", "EtatSuiviParHeure");
}

bool FenCompteRendu::CreerEtatCAparArticle()
{
    return ExecuterAjout("AjoutCAparArticle", "CAparArticle");
}

// Rebuilds CA for the period, then prints the report from CA only if the copy produced rows.
void FenCompteRendu::Consommation(const std::string& fichier, const std::string& titre,
                                  bool silencieux)
{
    switch (CreerEtatCA()) {
    case ResultatCA::Lignes:
        Imprimer(fichier, titre, "CA");
        break;
    case ResultatCA::Aucune:
        if (!silencieux)
            forms::MsgBox(PasDOperations, StyleMessage);
        break;
    case ResultatCA::Echec:
        break; // already told
    }
}

// The period is read here only to check it, since the formula passed on is always empty. Nothing
// prints if either date is invalid.
void FenCompteRendu::Imprimer(const std::string& fichier, const std::string& titre,
                              const std::string& table)
{
    vb::Date debut, fin;
    if (!LirePeriode(debut, fin))
        return;
    ImprimerEtat(fichier, CreerFormuleSelection("", debut, fin), titre, table);
}

// For example, index 2 prints "Salariesite.RPT" from GrUtilisateur.
void FenCompteRendu::CmdSalarie_Click(int index)
{
    Imprimer(std::string(Salaries.at(static_cast<size_t>(index)).nom) + ".RPT", "Salariés",
             "GrUtilisateur");
}

// The hourglass is reset here only on error; on success it is left as the viewer leaves it.
void FenCompteRendu::ImprimerEtat(const std::string& UnNom, const std::string& ASelectionFormula,
                                  const std::string& TitreRep, const std::string& Table)
{
    try {
        forms::SetMousePointer(forms::MousePointer::Hourglass);
        MontrerEtat(*this, UnNom, ASelectionFormula, TitreRep, Table, nullptr);
    } catch (const vb::Error& e) {
        forms::SetMousePointer(forms::MousePointer::Default);
        FnTundrel::AfficherErreur(e.Description(), e);
    }
}

// Any loaded viewer is unloaded first so each report gets a new instance. It is shown modally over
// proprietaire only if ImprimerEtat2 succeeds; ImprimerEtat passes no connection.
void FenCompteRendu::MontrerEtat(forms::Form& proprietaire, const std::string& UnNom,
                                 const std::string& ASelectionFormula, const std::string& TitreRep,
                                 const std::string& Table, const ado::Connection* donnees)
{
    // A fresh viewer for every report.
    if (forms::IsLoaded<FenVeltrixRep>())
        forms::form<FenVeltrixRep>().Unload();
    FenVeltrixRep& viewer = forms::form<FenVeltrixRep>();
    if (viewer.ImprimerEtat2(UnNom, ASelectionFormula, TitreRep, Table, donnees))
        viewer.Show(forms::Modal, &proprietaire);
}

// Writes the texts as given, without checking them or setting PeriodeChoisie.
void FenCompteRendu::DefinirPeriode(const std::string& debut, const std::string& fin)
{
    TextDebut->setText(QString::fromStdString(debut));
    TextFin->setText(QString::fromStdString(fin));
}

void FenCompteRendu::cmdClose_Click()
{
    Unload();
}
