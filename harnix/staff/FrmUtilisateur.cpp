/*
 * Maintains the employee register. A grid of the GrUtilisateur recordset sits on the right; the
 * card's boxes and five lists sit on the left. Each list's ids are kept in a TableId whose row i
 * matches list item i, so a chosen ListIndex gives the id to save. Adding creates a row with a
 * badge number, then Modifier writes the boxes and the chosen ids. Option buttons choose the sort
 * and the search column for TextCherche. A panel edits the MachineAutorise column, and a lower
 * grid on a second connection shows the lines of the employee's quota profile. The flags tri_,
 * recherche_ and relire_ tell data1_MoveComplete and AppliquerTriRecherche which moves to ignore.
 */
#include "harnix/staff/FrmUtilisateur.h"

#include "harnix/commun/ConflitPoste.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/magasin/CodeBadge.h"
#include "harnix/magasin/MachinesAutorisees.h"
#include "harnix/magasin/Salaries.h"
#include "harnix/magasin/TaillesProfil.h"
#include "harnix/staff/EuroKey.h"
#include "harnix/staff/FenQuota.h"
#include "harnix/staff/PanneauMachines.h"
#include "harnix/staff/Saisie.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/forms/BoundControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Keys.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"

#include <QEvent>
#include <QPalette>

#include <tuple>
#include <utility>

using FonctionUtilitaires::ConvertNullStr;
using Salaries::NbMachines;

namespace {

// The employee's text columns and the boxes of Text2 that show them.
constexpr std::pair<const char*, int> ChampsBoites[] = {
    {"NoBadge", 0}, {"Nom", 1}, {"MatriculeSalarie", 3}, {"Prenom", 2}};

// The "Accès Machine" column of the register grid.
constexpr int ColonneAccesMachine = 9;

// The window fits a screen 1024 pixels wide, frame included. The boxes take a site's whole name
// ("USINE DE CLERMONT-FERRAND 2"); the grids take the rest, less room for the window's frame.
constexpr int LargeurFenetre = 15360;
constexpr int LargeurLibelles = 1380;
constexpr int GaucheBoites = 1680;
constexpr int LargeurBoites = 3240;
// With these values, GaucheGrille is 1680 + 3240 + 120 = 5040 and LargeurGrille is 15360 - 240 -
// 5040 = 10080 twips.
constexpr int GaucheGrille = GaucheBoites + LargeurBoites + 120;
constexpr int LargeurGrille = LargeurFenetre - 240 - GaucheGrille;

QString Q(const std::string& texte)
{
    return QString::fromStdString(texte);
}

std::string S(const QString& texte)
{
    return texte.toStdString();
}

// The Button role colours the button face. CmdAdd_Click marks the save caption in red, and
// CmdModif_Click puts back CouleurModif, which was read at load.
void Colorer(QWidget& bouton, const QColor& couleur)
{
    QPalette palette = bouton.palette();
    palette.setColor(QPalette::Button, couleur);
    bouton.setPalette(palette);
    bouton.setAutoFillBackground(true);
}

} // namespace

// Accepts columns 0 to 2 and only rows already present in lignes_; anything else raises a
// subscript error. For example, (0, 3) raises. In RemplirColSite, that error ends the fill of
// every later list.
std::string& FrmUtilisateur::TableId::operator()(int ligne, int colonne)
{
    if (ligne < 0 || ligne >= int(lignes_.size()) || colonne < 0 || colonne > 2)
        vb::Raise(vb::ErrSubscript);
    return lignes_[size_t(ligne)][size_t(colonne)];
}

FrmUtilisateur::FrmUtilisateur()
{
    setObjectName("FrmUtilisateur");
    SetCaption("Gestion des salariés");

    // The boxes and lists on the left, wide enough for a site's whole name; the search and the
    // grid on the right, in the room that a 1024-pixel screen leaves (the grid scrolls sideways).
    auto libelle = [this](const QString& texte, int top) {
        auto* label = new forms::Label("Label" + QString::number(top), texte, this);
        forms::MoveTwips(*label, 240, top + 45, LargeurLibelles, 285);
    };
    const char* libelles[] = {"No Badge:", "Nom:", "Prénom:", "No Matricule:"};
    // Five boxes at top = 240 + i*420, so box 3 is at 1500. Only the first four have a label.
    for (int i = 0; i <= 4; ++i) {
        auto& boite = Text2.Add(i, new QLineEdit(this));
        const int top = 240 + i * 420;
        forms::MoveTwips(boite, GaucheBoites, top, LargeurBoites, 345);
        if (i < 4)
            libelle(libelles[i], top);
        forms::OnKeyPress(&boite, [this, i](int& keyAscii) { Text2_KeyPress(i, keyAscii); });
    }
    // The fifth box takes digits and serves nothing else.
    Text2(4).hide();
    forms::DigitsOnly(&Text2(4));

    // Combo5 starts at 1920, which is 240 + 4*420: the place of the hidden fifth box.
    auto liste = [this, &libelle](const QString& nom, const QString& texte, int top) {
        auto* combo = new forms::ComboBox(nom, forms::ComboBox::DropdownCombo, this);
        forms::MoveTwips(*combo, GaucheBoites, top, LargeurBoites, 345);
        libelle(texte, top);
        Saisie::SuivreSaisie(*combo);
        return combo;
    };
    Combo5 = liste("Combo5", "Taille chaussures:", 1920);
    Combo4 = liste("Combo4", "Taille mains:", 2340);
    Combo1 = liste("Combo1", "Site:", 2760);
    Combo2 = liste("Combo2", "Service:", 3180);
    Combo3 = liste("Combo3", "Profile:", 3600);

    // Two rows of two, wide enough for "Enregistrer".
    auto bouton = [this](const QString& nom, const QString& texte, int colonne, int ligne) {
        auto* b = new forms::CommandButton(nom, texte, this);
        // Buttons at x = 240 + colonne*2010 and y = 4200 + ligne*480. For example, CmdClose is at
        // (2250, 4680).
        forms::MoveTwips(*b, 240 + colonne * 2010, 4200 + ligne * 480, 1950, 420);
        return b;
    };
    CmdAdd = bouton("CmdAdd", "Ajouter", 0, 0);
    CmdModif = bouton("CmdModif", "Modifier", 1, 0);
    CmdDelete = bouton("CmdDelete", "Supprimer", 0, 1);
    CmdClose = bouton("CmdClose", "Fermer", 1, 1);
    // Under the four, as wide as two of them for its caption.
    CmdQuota = new forms::CommandButton("CmdQuota", "Créer un profile pour ce salarié: ", this);
    // It sits at 5160, which is 4200 + 2*480. Its width of 3960 covers two buttons and the 60-twip
    // gap between them.
    forms::MoveTwips(*CmdQuota, 240, 5160, 3960, 420);

    auto* labelCherche = new forms::Label("LabelCherche", "Rechercher:", this);
    forms::MoveTwips(*labelCherche, GaucheGrille, 285, 1140, 285);
    TextCherche = new QLineEdit(this);
    TextCherche->setObjectName("TextCherche");
    forms::MoveTwips(*TextCherche, GaucheGrille + 1140, 240, 2400, 345);
    // Mouse presses on the search box reach eventFilter, which clears the box.
    TextCherche->installEventFilter(this);
    auto* cadre = new forms::Frame("FrameRecherche", {}, this);
    forms::MoveTwips(*cadre, GaucheGrille + 3720, 120, 4800, 480);
    SSOptionBadge = new forms::OptionButton("SSOptionBadge", "Par No Badge", cadre);
    forms::MoveTwips(*SSOptionBadge, 120, 120, 1740, 285);
    SSOptionNom = new forms::OptionButton("SSOptionNom", "Par Nom", cadre);
    forms::MoveTwips(*SSOptionNom, 1920, 120, 1200, 285);
    SSOptionMatricule = new forms::OptionButton("SSOptionMatricule", "No Matricule", cadre);
    forms::MoveTwips(*SSOptionMatricule, 3180, 120, 1560, 285);

    DBGrid1 = new forms::DataGrid("DBGrid1", this);
    forms::MoveTwips(*DBGrid1, GaucheGrille, 720, LargeurGrille, 6600);
    DBGrid1->SetCaption("Salariés");
    data1 = new forms::DataControl("data1", this);
    forms::MoveTwips(*data1, GaucheGrille, 7440, LargeurGrille, 360);
    data1->SetCaption("Salarié");
    DBGrid1->SetDataSource(data1);
    // Widths in twips: a 13-digit badge, long site and service names; the grid leaves room for
    // its vertical scroll bar.
    const std::tuple<const char*, const char*, int> colonnes[] = {
        {"No Matricule ", "MatriculeSalarie", 1320},
        {"No Badge", "NoBadge", 1620},
        {"Nom", "Nom", 1440},
        {"Prénom", "Prenom", 1260},
        {"Taille Chauss.", "TailleCh", 1380},
        {"Taille Mains", "TailleM", 1200},
        {"", "", 390},
        {"Site", "NomSite", 1800},
        {"Service", "NomService", 1680},
        {"Accès Machine", "MachineAutorise", 1440}};
    for (const auto& [entete, champ, largeur] : colonnes)
        DBGrid1->AddColumn(entete, champ, largeur);
    // The joined columns belong to other tables: employees are edited in the boxes only.
    DBGrid1->SetAllowUpdate(false);
    // The Accès Machine column is index 9 of the ten columns above; its button raises ButtonClick,
    // which opens the machines panel.
    DBGrid1->Columns(ColonneAccesMachine).SetButton(true);

    // The machines panel lies over the grid while it is open.
    SSPanel2 = new forms::Panel("SSPanel2", {}, this);
    SSPanel2->setAutoFillBackground(true);
    // The panel's right edge meets the grid's right edge: its left is 5040 + 10080 - 6960 = 8160.
    forms::MoveTwips(*SSPanel2, GaucheGrille + LargeurGrille - 6960, 1200, 6960, 3120);
    for (int k = 0; k < NbMachines; ++k) {
        auto& boite = CheckBox1.Add(k, new forms::CheckBox({}, "Machine N° ", SSPanel2));
        // Seven boxes per column: k/7 gives the column and k%7 the row. For example, k = 9 is at
        // (3540, 780).
        forms::MoveTwips(boite, 120 + (k / 7) * 3420, 120 + (k % 7) * 330, 3300, 285);
    }
    CmdMachAutoriseSelec =
        new forms::CommandButton("CmdMachAutoriseSelec", "Tout sélectionner", SSPanel2);
    forms::MoveTwips(*CmdMachAutoriseSelec, 120, 2580, 2200, 375);
    CmdMachAuriseOK = new forms::CommandButton("CmdMachAuriseOK", "OK", SSPanel2);
    forms::MoveTwips(*CmdMachAuriseOK, 2460, 2580, 1000, 375);
    SSPanel2->hide();

    // The profile detail under the register grid, its warning on the left.
    data2 = new forms::DataControl("data2", this);
    data2->hide();
    DBGrid2 = new forms::DataGrid("DBGrid2", this);
    forms::MoveTwips(*DBGrid2, GaucheGrille, 7920, LargeurGrille, 2400);
    DBGrid2->SetCaption("Détail Quota");
    DBGrid2->SetDataSource(data2);
    DBGrid2->SetAllowUpdate(false);
    const std::tuple<const char*, const char*, int> detail[] = {
        {"Réf. Article", "RefArticle", 1200},  {"Désignation", "Designation", 4200},
        {"Code Article", "CodeArticle", 1200}, {"Qté Permise", "QtePermise", 1200},
        {"Périodicité", "Periodicite", 1200},  {"Taille", "Taille", 1200}};
    for (const auto& [entete, champ, largeur] : detail)
        DBGrid2->AddColumn(entete, champ, largeur);
    Label3 = new forms::Label("Label3", "PAS DE TAILLE CORRESPONDANTE", this);
    forms::MoveTwips(*Label3, 240, 7980, 3960, 285);
    QPalette rouge = Label3->palette();
    rouge.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label3->setPalette(rouge);
    // Hidden until AfficherDetailProfil finds no matching size for the employee.
    Label3->hide();

    connect(data1, &forms::DataControl::MoveComplete, this, [this] { data1_MoveComplete(); });
    connect(data1, &forms::DataControl::RecordsetChanged, this, [this] { data1_MoveComplete(); });
    connect(Combo1, &forms::ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
    connect(CmdModif, &QPushButton::clicked, this, [this] { CmdModif_Click(); });
    connect(CmdDelete, &QPushButton::clicked, this, [this] { CmdDelete_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(CmdQuota, &QPushButton::clicked, this, [this] { CmdQuota_Click(); });
    connect(DBGrid1, &forms::DataGrid::HeadClick, this,
            [this](int colonne) { DBGrid1_HeadClick(colonne); });
    // All three options lead to the same handler, which reads which option is now set.
    for (forms::OptionButton* option : {SSOptionBadge, SSOptionNom, SSOptionMatricule})
        connect(option, &forms::OptionButton::Click, this, [this] { AppliquerTriRecherche(); });
    connect(TextCherche, &QLineEdit::textChanged, this, [this] { TextCherche_Change(); });
    connect(DBGrid1, &forms::DataGrid::ButtonClick, this,
            [this](int colonne) { DBGrid1_ButtonClick(colonne); });
    connect(DBGrid1, &forms::DataGrid::Click, this, [this] { DBGrid1_Click(); });
    connect(CmdMachAutoriseSelec, &QPushButton::clicked, this,
            [this] { CmdMachAutoriseSelec_Click(); });
    connect(CmdMachAuriseOK, &QPushButton::clicked, this, [this] { CmdMachAuriseOK_Click(); });

    CreerBoutonsConso();
    Move(0, 0, LargeurFenetre, 10920);
}

std::string FrmUtilisateur::EAN13(std::string& code)
{
    return CodeBadge::EAN13(code);
}

void FrmUtilisateur::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    try {
        if (Saisie::TypeLecteurBadge() == Salaries::LecteurEan13)
            Saisie::LimiterSaisie(Text2(0), 12);
        cn.Open(Global::ChaineConnexion);
        // The profile detail has its own connection and command, apart from the register's.
        cn2.Open(Global::ChaineConnexion);
        cmdDetail.SetActiveConnection(cn2);
        rs.OpenClient(cmd, cn, "GrUtilisateur", ado::adLockOptimistic);
        data1->SetRecordset(rs);
        // The boxes' texts are saved into these columns: none takes more than its column holds.
        for (const auto& [champ, index] : ChampsBoites)
            forms::LimitToField(Text2(index), rs.Fields(champ));
        // Read before any recolouring, so that CmdModif_Click can restore the original colour.
        CouleurModif = CmdModif->palette().color(QPalette::Button);
        RemplirColSite();
        // Tells the first Form_Activate that the lists were just filled.
        ListesDuChargement = true;
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("FrmUtilisateur Form_Load", erreur);
    }
}

void FrmUtilisateur::Form_Activate()
{
    // The window stays loaded while the program runs: sites, profiles and sizes made or renamed
    // in their own windows meanwhile are offered now. The requery below shows the current
    // employee in the new lists, and its services.
    // Right after the load, the lists and the employees were just read: they are not read again.
    const bool charge = std::exchange(ListesDuChargement, false);
    if (!charge)
        RemplirColSite();
    // AppliquerTriRecherche reads relire_. On the first activation it is false, so the recordset
    // only goes to its first row. On later activations it is true, so the recordset is requeried.
    relire_ = !charge;
    // Choosing the badge search sorts and requeries through its click; chosen already, it is
    // done here.
    if (SSOptionBadge->Value())
        AppliquerTriRecherche();
    else
        SSOptionBadge->SetValue(true);
    // Later option clicks requery.
    relire_ = true;
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FrmUtilisateur::Form_Unload(int& cancel)
{
    (void)cancel;
    vb::ResumeNext span;
    // Each release or close is its own step, so one that fails does not stop the others.
    span.Run([&] { cmd.ReleaseConnection(); }, [&] { cn.Close(); },
             [&] { cmdDetail.ReleaseConnection(); }, [&] { cn2.Close(); });
}

ado::Recordset FrmUtilisateur::OuvrirListe(const std::string& texte, ado::Command& commande)
{
    // The caller keeps the command alive and releases it after closing the list.
    ado::Recordset liste;
    liste.OpenClient(commande, cn, texte, ado::adLockOptimistic);
    return liste;
}

void FrmUtilisateur::RemplirColSite()
{
    // Each list: its command, the list, its id table, the id field and the shown field (one id
    // column only for the sizes).
    struct Liste
    {
        std::string texte;
        forms::ComboBox* combo;
        TableId* table;
        const char* id;
        const char* nom;
        bool deuxColonnes;
    };
    const std::string tailles = "Tailles where NoFamille=";
    const Liste listes[] = {
        {"Sites", Combo1, &TableSite, "NoSite", "NomSite", true},
        {"ProfileQuota", Combo3, &TableProfile, "NoQuota", "Profile", true},
        {tailles + std::to_string(Global::FamilleGants) + " order by Ordre", Combo4,
         &TableTailleMain, "NoTaille", "Taille", false},
        {tailles + std::to_string(Global::FamilleChaussures) + " order by Ordre", Combo5,
         &TableTailleChaussure, "NoTaille", "Taille", false},
    };
    try {
        // Item i is added as row i is stored, so ListIndex i maps to table row i. The tables are
        // not cleared, but rows past the new count are never reached through a list index.
        for (const Liste& l : listes) {
            ado::Command commande;
            ado::Recordset liste = OuvrirListe(l.texte, commande);
            l.combo->Clear();
            // An empty result leaves the list empty and its table unchanged.
            if (liste.RecordCount() > 0) {
                for (int i = 0; !liste.Eof(); ++i, liste.MoveNext()) {
                    (*l.table)(i, 0) = ConvertNullStr(liste[l.id].Value());
                    const std::string nom = ConvertNullStr(liste[l.nom].Value());
                    if (l.deuxColonnes)
                        (*l.table)(i, 1) = nom;
                    l.combo->AddItem(Q(nom));
                }
            }
            liste.Close();
            commande.ReleaseConnection();
        }
    } catch (const vb::Error& erreur) {
        // An error stops the fill of every list still to come.
        forms::MsgBox(
            Q("RemplirColSite " + std::to_string(erreur.Number()) + " " + erreur.Description()),
            forms::vbOKOnly);
    }
}

void FrmUtilisateur::RemplirColService(int32_t& site)
{
    try {
        ado::Command commande;
        // For example, site 12 gives "Services where Site=12".
        ado::Recordset liste = OuvrirListe("Services where Site=" + std::to_string(site), commande);
        Combo2->Clear();
        if (liste.RecordCount() > 0) {
            for (int i = 0; !liste.Eof(); ++i, liste.MoveNext()) {
                TableService(i, 0) = ConvertNullStr(liste["NoService"].Value());
                TableService(i, 1) = ConvertNullStr(liste["NomService"].Value());
                Combo2->AddItem(Q(TableService(i, 1)));
            }
        }
        liste.Close();
        commande.ReleaseConnection();
    } catch (const vb::Error& erreur) {
        forms::MsgBox(
            Q("RemplirColService " + std::to_string(erreur.Number()) + " " + erreur.Description()),
            forms::vbOKOnly);
    }
}

// Another employee: fills the card's boxes and lists from the row.
void FrmUtilisateur::data1_MoveComplete()
{
    // tri_ is set while a sort and a requery move the recordset; AppliquerTriRecherche shows the
    // employee once, afterwards.
    if (tri_)
        return;
    try {
        // Skipped on a closed or empty recordset and during AddNew, whose new row has empty
        // fields. CmdAdd_Click calls this after Update, once the add has ended.
        if (!rs.State() || rs.RecordCount() == 0 || rs.EditMode() == ado::adEditAdd)
            return;
        // A negative position means the cursor is not on a row. During a search,
        // TextCherche_Change puts it back itself; otherwise it goes to the first row.
        if (rs.AbsolutePosition() < 0) {
            if (recherche_)
                return;
            rs.SetAbsolutePosition(1);
        }
        // The boxes are cleared first because null columns are skipped below; without this, they
        // would keep the previous employee's values.
        for (int i = 0; i <= 3; ++i)
            Text2(i).clear();
        // The services list is filled for the employee's site before the choices are made, so that
        // NomService can be found in Combo2.
        const vb::Variant site = rs["Site"].Value();
        if (!site.IsNull()) {
            int32_t numero = vb::CLng(site);
            RemplirColService(numero);
        } else {
            Combo2->Clear();
        }
        for (forms::ComboBox* combo : {Combo1, Combo2, Combo3, Combo4, Combo5})
            Saisie::ChoisirTexte(*combo, {});

        for (const auto& [champ, index] : ChampsBoites) {
            const vb::Variant valeur = rs[champ].Value();
            if (!valeur.IsNull())
                Text2(index).setText(Q(vb::CStr(valeur)));
        }
        const std::pair<const char*, forms::ComboBox*> listes[] = {{"TailleCh", Combo5},
                                                                   {"TailleM", Combo4},
                                                                   {"NomSite", Combo1},
                                                                   {"NomService", Combo2},
                                                                   {"Profile", Combo3}};
        for (const auto& [champ, combo] : listes) {
            const vb::Variant valeur = rs[champ].Value();
            if (!valeur.IsNull())
                Saisie::ChoisirTexte(*combo, Q(vb::CStr(valeur)));
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("data1_MoveComplete", erreur);
        return;
    }
    // Reached only when the card was filled without error.
    AfficherDetailProfil();
}

// Another site chosen: lists its services.
void FrmUtilisateur::Combo1_Click()
{
    const int position = Combo1->ListIndex();
    if (position < 0)
        return;
    try {
        // The list position gives the TableSite row; the site's services replace Combo2's items
        // and its choice.
        int32_t site = vb::CLng(TableSite(position, 0));
        RemplirColService(site);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("Combo1_Click", erreur);
    }
}

std::string FrmUtilisateur::NumeroSuivant()
{
    // The sort stays on NoBadge after this call. The badges are read by position in that order.
    rs.SetSort("NoBadge asc");
    long champ = -1;
    const ado::Fields champs = rs.Fields();
    for (long i = 0; i < champs.Count(); ++i) {
        // Keeps the index of the last column whose name, upper-cased, is NOBADGE.
        if (vb::UCase(champs.Item(i).Name()) == "NOBADGE")
            champ = i;
    }
    std::vector<vb::Variant> badges;
    for (long position = 1; position <= rs.RecordCount(); ++position)
        badges.push_back(rs.ValueAt(position, champ));
    return CodeBadge::NumeroSuivant(badges, Global::PremierNumeroBadge);
}

void FrmUtilisateur::CmdAdd_Click()
{
    std::string numero;
    const Salaries::OrigineBadge origine =
        Salaries::OrigineNouveauBadge(Saisie::TypeLecteurBadge());
    // The reader type decides the badge's source: read from the badge reader, an EAN-13
    // placeholder, or the next number of the counter.
    if (origine == Salaries::OrigineBadge::Lecteur) {
        try {
            numero = EuroKey::LireBadge();
        } catch (const vb::Error& erreur) {
            FnTundrel::AfficherErreur("LireBadge", erreur);
            return;
        }
    }
    try {
        if (origine == Salaries::OrigineBadge::CodeEan13) {
            // A placeholder, 0000000000000, whose real code is typed and saved next.
            numero = *Salaries::NumeroSaisi(Salaries::LecteurEan13, numero);
        } else if (origine == Salaries::OrigineBadge::Compteur) {
            // An empty register starts at Global::PremierNumeroBadge.
            numero = rs.RecordCount() > 0 ? NumeroSuivant() : Global::PremierNumeroBadge;
        }
        // An "ERREUR" result or an empty number stops the add.
        if (numero == "ERREUR" || numero.empty())
            return;
        if (BadgeEnMaintenance(numero))
            return;
        // EAN13 takes a modifiable string, so it is given a copy.
        std::string copie = numero;
        rs.AddNew();
        rs["NoBadge"] = numero;
        rs["TailleChaussure"] = vb::Variant::Null();
        rs["TailleMain"] = vb::Variant::Null();
        rs["NoUtilisateur"] = EAN13(copie);
        rs.Update();
        // The boxes and the grid show the new employee, whose names are typed next; the save
        // put it in its place in the sort order.
        data1_MoveComplete();
        DBGrid1->Refresh();
        Text2(1).setFocus();
        // The red caption marks the card as waiting for the names; the next click on the button
        // saves them.
        CmdModif->setText("Enregistrer");
        Colorer(*CmdModif, QColor(255, 0, 0));
    } catch (const vb::Error&) {
        ado::CancelPendingEdit(rs);
        forms::MsgBox("Badge déjà utilisé !", forms::vbOKCancel + forms::vbExclamation, "Erreur");
    }
}

void FrmUtilisateur::CmdModif_Click()
{
    CmdModif->setText("Modifier");
    Colorer(*CmdModif, CouleurModif);
    try {
        std::string texte = S(Text2(0).text());
        if (!texte.empty()) {
            const int type = Saisie::TypeLecteurBadge();
            // NumeroSaisi may yield no number; NoBadge then keeps its stored value.
            if (const auto badge = Salaries::NumeroSaisi(type, texte)) {
                rs["NoBadge"] = *badge;
                if (type == Salaries::LecteurEan13) {
                    Text2(0).setText(Q(texte));
                    rs["NoUtilisateur"] = EAN13(texte);
                }
            }
            // Saving the badge first means a badge conflict is raised here, before the names are
            // written.
            rs.Update();
        }
        const std::pair<const char*, int> boites[] = {
            {"Nom", 1}, {"Prenom", 2}, {"MatriculeSalarie", 3}};
        // An empty box keeps the stored value of its column.
        for (const auto& [champ, index] : boites) {
            if (!Text2(index).text().isEmpty())
                rs[champ] = S(Text2(index).text());
        }
    } catch (const vb::Error& erreur) {
        if (ConflitPoste::Signaler(erreur, rs, "Le salarié", "Modification annulée."))
            return;
        FnTundrel::AfficherErreur("CmdModif_Click", erreur);
        // Cancels the row's pending edit before the grid is refreshed.
        ado::CancelPendingEdit(rs);
        // The grid shows the stored row again, not the refused values.
        DBGrid1->Refresh();
        return;
    }

    // A list without a choice keeps the stored value, except the service, which is then emptied.
    vb::ResumeNext span;
    const std::tuple<forms::ComboBox*, TableId*, const char*> listes[] = {
        {Combo5, &TableTailleChaussure, "TailleChaussure"},
        {Combo4, &TableTailleMain, "TailleMain"},
        {Combo1, &TableSite, "Site"},
        {Combo3, &TableProfile, "Quota"}};
    for (const auto& [combo, table, champ] : listes) {
        // Init-captures give the lambda its own copies of the bindings, which a C++17 lambda
        // cannot capture by name.
        span([&, combo = combo, table = table, champ = champ] {
            const int position = combo->ListIndex();
            if (position >= 0 && !(*table)(position, 0).empty())
                rs[champ] = vb::CLng((*table)(position, 0));
        });
    }
    span([&] {
        const int position = Combo2->ListIndex();
        // Combo1_Click clears Combo2, so after a new site is chosen the service is emptied unless
        // a service is picked.
        if (position < 0)
            rs["Service"] = vb::Variant::Null();
        else if (!TableService(position, 0).empty())
            rs["Service"] = vb::CLng(TableService(position, 0));
    });

    try {
        rs.Update();
        const ado::Bookmark signet = rs.GetBookmark();
        // The requery reads the joined columns again, such as NomSite and NomService, from their
        // tables. The bookmark brings the grid back to the employee.
        rs.Requery();
        rs.SetBookmark(signet);
    } catch (const vb::Error& erreur) {
        if (ConflitPoste::Signaler(erreur, rs, "Le salarié", "Modification annulée."))
            return;
        // The boxes keep what was typed; the row shows what the database holds.
        FnTundrel::AfficherErreur("CmdModif_Click", erreur);
        ado::CancelPendingEdit(rs);
        DBGrid1->Refresh();
    }
}

void FrmUtilisateur::CmdDelete_Click()
{
    std::string salarie;
    try {
        salarie = ConvertNullStr(rs["Nom"].Value()) + " " + ConvertNullStr(rs["Prenom"].Value());
        if (forms::MsgBox(Q("Confirmer la suppression de: " + salarie + " !"),
                          forms::vbYesNo + forms::vbExclamation, "Confirmation") == forms::vbNo)
            return;
        // Through the register's own row: the employee goes only while the file still holds
        // what the register shows (the join's other tables are never deleted from).
        rs.Delete();
        rs.Requery();
    } catch (const vb::Error& erreur) {
        if (ConflitPoste::Signaler(erreur, rs, "Le salarié " + salarie))
            return;
        // Only a refusal from the database shows a message and cancels the pending delete; any
        // other error ends the handler.
        if (erreur.Number() != vb::ErrDatabaseRefused)
            return;
        forms::MsgBox("Suppression non autorisée !", forms::vbOKCancel + forms::vbExclamation,
                      "Erreur");
        ado::CancelPendingEdit(rs);
    }
}

bool FrmUtilisateur::BadgeEnMaintenance(std::string& badge)
{
    const bool trouve = Salaries::BadgeEnMaintenance(cn, badge);
    if (trouve)
        forms::MsgBox("Badge déjà utilisé pour la maintenance!",
                      forms::vbOKCancel + forms::vbExclamation, "Erreur");
    return trouve;
}

void FrmUtilisateur::AppliquerTriRecherche()
{
    try {
        TextCherche->setFocus();
        // 1 is the badge, 2 the name and 3 the matricule; TextCherche_Change uses the same codes.
        ModeRecherche = SSOptionBadge->Value() ? 1 : SSOptionNom->Value() ? 2 : 3;
        TextCherche->clear();
        // The new order and the requery each move the recordset: the employee is shown once,
        // after both.
        tri_ = true;
        rs.SetSort(ModeRecherche == 1   ? "NoBadge"
                   : ModeRecherche == 2 ? "Nom"
                                        : "MatriculeSalarie");
        if (relire_)
            rs.Requery();
        else if (rs.RecordCount() > 0)
            rs.MoveFirst();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
    // Reset even after an error, so that later moves fill the card again.
    tri_ = false;
    data1_MoveComplete();
}

// A column's header chooses the search on that column.
void FrmUtilisateur::DBGrid1_HeadClick(int colonne)
{
    // Setting an option raises its Click, which sorts through AppliquerTriRecherche. Headers from
    // column 3 on do nothing.
    if (colonne == 0)
        SSOptionMatricule->SetValue(true);
    else if (colonne == 1)
        SSOptionBadge->SetValue(true);
    else if (colonne == 2)
        SSOptionNom->SetValue(true);
}

void FrmUtilisateur::TextCherche_Change()
{
    // Quotes are doubled so that a name such as "L'HERMITE" keeps the criterion's quoting intact.
    const std::string texte = ado::DoubledQuotes(S(TextCherche->text()));
    try {
        if (!rs.State() || rs.RecordCount() == 0)
            return;
        const ado::Bookmark signet = rs.GetBookmark();
        recherche_ = true;
        // A name matches from its start, as in "DU" followed by anything, searched from the first
        // row. A badge or matricule must match as a whole, searched forward from the current row.
        if (ModeRecherche == 2)
            rs.Find("[Nom] like '" + vb::UCase(texte) + "*'", 0, ado::adSearchForward,
                    ado::adBookmarkFirst);
        else if (ModeRecherche == 1)
            rs.Find("[NoBadge]like '" + texte + "'", 0, ado::adSearchForward);
        else
            rs.Find("[MatriculeSalarie]like '" + texte + "'", 0, ado::adSearchForward);
        recherche_ = false;
        // Nothing found leaves the cursor past the end; the bookmark brings it back to the
        // employee shown.
        if (rs.Eof())
            rs.SetBookmark(signet);
    } catch (const vb::Error&) {
        recherche_ = false;
        TextCherche->clear();
    }
}

void FrmUtilisateur::TextCherche_Click()
{
    TextCherche->clear();
}

bool FrmUtilisateur::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == TextCherche && evenement->type() == QEvent::MouseButtonPress)
        TextCherche_Click();
    // The press still reaches the box.
    return forms::Form::eventFilter(objet, evenement);
}

// Return or Tab in a card box saves the pending edit.
void FrmUtilisateur::Text2_KeyPress(int index, int& keyAscii)
{
    (void)index;
    if (keyAscii != forms::vbKeyReturn && keyAscii != forms::vbKeyTab)
        return;
    try {
        if (rs.State() && rs.EditMode() != ado::adEditNone)
            rs.Update();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("Text2_KeyPress", erreur);
    }
    if (keyAscii == forms::vbKeyReturn) {
        // Return is consumed and replaced by a Tab, which moves the focus to the next box.
        keyAscii = 0;
        forms::SendTab();
    }
}

void FrmUtilisateur::CmdClose_Click()
{
    // Hidden, not unloaded: Form_Activate relies on the window staying loaded.
    Hide();
}

void FrmUtilisateur::DBGrid1_ButtonClick(int colonne)
{
    if (colonne != ColonneAccesMachine)
        return;
    try {
        PanneauMachines::Lister(cn, CheckBox1, "autorisées");
        const MachinesAutorisees::Autorisations autorisees =
            MachinesAutorisees::Lire(rs["MachineAutorise"].Value());
        for (int k = 0; k < NbMachines; ++k)
            CheckBox1(k).SetValue(autorisees[size_t(k + 1)] ? 1 : 0);
        SSPanel2->show();
        SSPanel2->raise();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(" DBGrid1_ButtonClick", erreur);
    }
}

// A click in the grid hides the machines panel.
void FrmUtilisateur::DBGrid1_Click()
{
    SSPanel2->hide();
}

void FrmUtilisateur::CmdMachAutoriseSelec_Click()
{
    for (int k = 0; k < NbMachines; ++k)
        CheckBox1(k).SetValue(CheckBox1(k).isHidden() ? 0 : 1);
    update();
}

void FrmUtilisateur::CmdMachAuriseOK_Click()
{
    try {
        MachinesAutorisees::Autorisations autorisees{};
        for (int k = 0; k < NbMachines; ++k)
            autorisees[size_t(k + 1)] = CheckBox1(k).Value() == 1;
        // Saved with the employee's row, as the register saves it.
        rs["MachineAutorise"] = MachinesAutorisees::Texte(autorisees);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdMachAuriseOK_Click", erreur);
    }
    SSPanel2->hide();
}

void FrmUtilisateur::AfficherDetailProfil()
{
    // Needs the detail connection open and a current employee.
    if (cn2.State() != ado::adStateOpen || !rs.State() || rs.RecordCount() == 0)
        return;
    try {
        const vb::Variant quota = rs["Quota"].Value();
        // Matches the form RequeteLignesProfil expects, for example "=5" or "IS NULL".
        const std::string condition = quota.IsNull() ? "IS NULL" : "=" + vb::CStr(quota);
        cmdDetail.SetCommandText(RequeteLignesProfil(condition));
        forms::RequeryOrOpen(rsDetail, cmdDetail, *data2);
        DBGrid2->SetCaption(Q("Détail profil " + ConvertNullStr(rs["Profile"].Value())));

        const ado::Fields champs = rsDetail.Fields();
        long famille = 0, taille = 0, ordre = 0;
        // A column that is missing leaves its index at 0.
        for (long i = 0; i < champs.Count(); ++i) {
            const std::string nom = champs.Item(i).Name();
            famille = nom == "NoFamille" ? i : famille;
            taille = nom == "NoTaille" ? i : taille;
            ordre = nom == "Ordre" ? i : ordre;
        }
        std::vector<TaillesProfil::Ligne> lignes;
        for (long ligne = 1; ligne <= rsDetail.RecordCount(); ++ligne)
            lignes.push_back({rsDetail.ValueAt(ligne, famille), rsDetail.ValueAt(ligne, taille),
                              rsDetail.ValueAt(ligne, ordre)});
        Label3->setVisible(TaillesProfil::SansTailleCorrespondante(
            lignes, rs["TailleChaussure"].Value(), rs["OrdreM"].Value(), Global::FamilleChaussures,
            Global::FamilleGants));
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

void FrmUtilisateur::CmdQuota_Click()
{
    try {
        const std::string nom = ConvertNullStr(rs["NOM"].Value());
        if (forms::MsgBox(Q("Vous allez créer un profile spécifique pour le salarié: " + nom +
                            "\r\nVeuillez confirmer !"),
                          forms::vbYesNo + forms::vbExclamation, "Confirmation") != forms::vbYes)
            return;
        FenQuota& quota = forms::form<FenQuota>();
        quota.DepuisFenUtilisateur = true;
        const ado::Bookmark signet = rs.GetBookmark();
        std::string badge = vb::CStr(rs["NoBadge"].Value());
        // According to FenQuota, this sets NumQuota to the new profile's number, or sets
        // ErreurFenQuota when a profile with that name already exists.
        quota.AjoutProfileSalarie(badge);
        if (ErreurFenQuota != 1) {
            quota.Show(forms::Modal, this);
            if (NumQuota != 0) {
                // The bookmark returns the write to the employee whose button was clicked,
                // whatever row the register is on when the modal window closes.
                rs.SetBookmark(signet);
                rs["Quota"] = NumQuota;
                rs.Update();
                rs.Requery();
                rs.SetBookmark(signet);
            }
            // Reset so that the next profile creation starts from 0.
            NumQuota = 0;
            return;
        }
        // A profile with that name already exists: the flag is cleared and the profiles window is
        // unloaded before the message is shown.
        ErreurFenQuota = 0;
        quota.Unload();
        Show();
        forms::MsgBox("Ce profile existe déjà !", forms::vbExclamation + forms::vbOKOnly, "Erreur");
    } catch (const vb::Error& erreur) {
        NumQuota = 0;
        FnTundrel::AfficherErreur("CmdQuota_Click", erreur);
    }
}
