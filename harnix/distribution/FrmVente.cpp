/*
 * Runs the issue history window: the movement headers are read into rs1 over cn1 through the
 * ListeVentes statements, and the lines of the current header into rs2 over cn2. The list holds
 * only a run of headers from debut_ on, in the order of the search mode. Scrolling to either end,
 * or moving onto the list's first or last row, reads more through LireSuite and LirePrecedents. A
 * search first looks among the rows read, and only then asks the order's index and reads the
 * headers around the answer (Montrer). The flags lecture_ and recherche_ stop the scroll and move
 * signals from starting a read while a read or a search is running.
 */
#include "harnix/distribution/FrmVente.h"

#include "harnix/commun/FenetrePrincipale.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Keys.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/forms/WaitPointer.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"

#include <QEvent>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

namespace {

// Thousands grouped with a no-break space, two decimals after a comma, then the euro sign.
const QString FormatMonnaie = QString::fromUtf8("#\u00A0##0,00 \"€\"");
// The movement number of the lines, as the window always showed it.
const QString FormatNumero = QString::fromUtf8(" #\u00A0##0,00");

// A date criterion of Find, in the dialect's #month/day/year hours:minutes:seconds# form.
std::string Litteral(const vb::Date& d)
{
    // Fields are written without padding, so a minute of 7 gives "7", not "07".
    return "#" + std::to_string(vb::Month(d)) + "/" + std::to_string(vb::Day(d)) + "/" +
           std::to_string(vb::Year(d)) + " " + std::to_string(vb::Hour(d)) + ":" +
           std::to_string(vb::Minute(d)) + ":" + std::to_string(vb::Second(d)) + "#";
}

// The ordinal of a recordset's field.
long Ordinal(const ado::Recordset& rs, std::string_view nom)
{
    const ado::Fields champs = rs.Fields();
    long i = 0;
    // Walks the fields from 0 until a name matches, so the name must exist in the recordset.
    while (ado::CompareText(champs.Item(i).Name(), nom) != 0)
        ++i; // an unknown name raises 3265
    return i;
}

} // namespace

FrmVente::FrmVente()
{
    setObjectName("FrmVente");
    SetCaption("Détail de consomation");

    SSOptionDate = new forms::OptionButton("SSOptionDate", "Date", this);
    forms::MoveTwips(*SSOptionDate, 120, 120, 1200, 315);
    SSOptionClient = new forms::OptionButton("SSOptionClient", "Salarié", this);
    forms::MoveTwips(*SSOptionClient, 1380, 120, 1200, 315);
    SSOptionNom = new forms::OptionButton("SSOptionNom", "Nom", this);
    forms::MoveTwips(*SSOptionNom, 2640, 120, 1200, 315);
    auto* label1 = new forms::Label("Label1", "Rechercher:", this);
    forms::MoveTwips(*label1, 4080, 150, 1140, 285);
    TextCherche = new QLineEdit(this);
    TextCherche->setObjectName("TextCherche");
    forms::MoveTwips(*TextCherche, 5280, 105, 3000, 345);
    TextCherche->installEventFilter(this);

    data1 = new forms::DataControl("data1", this);
    data1->SetCaption("vente");
    data1->hide();
    DBGrid1 = new forms::DataGrid("DBGrid1", this);
    DBGrid1->SetCaption("Liste des consomations");
    forms::MoveTwips(*DBGrid1, 120, 600, 10800, 4200);
    DBGrid1->SetDataSource(data1);
    DBGrid1->AddColumn("No", "NumVente", 900);
    DBGrid1->AddColumn("Date", "LaDate", 2100);
    DBGrid1->AddColumn("Salarié", "Utilisateur", 1800);
    DBGrid1->AddColumn("Nom", "Nom", 2700);
    DBGrid1->AddColumn("Ticket", "Ticket", 1200);
    const int montant = DBGrid1->AddColumn("Montant", "Total", 1500);
    DBGrid1->Columns(montant).SetNumberFormat(FormatMonnaie);
    DBGrid1->SetAllowUpdate(false);

    auto* label3 = new forms::Label("Label3", "Ticket:", this);
    forms::MoveTwips(*label3, 120, 4935, 900, 285);
    TextTicket = new forms::BoundText("TextTicket", this);
    forms::MoveTwips(*TextTicket, 1080, 4890, 2400, 345);
    TextTicket->Bind(data1, "Ticket");
    TextTicket->SetLocked(true);

    auto* label2 = new forms::Label("Label2", "Détail", this);
    forms::MoveTwips(*label2, 120, 5400, 1200, 285);
    data2 = new forms::DataControl("data2", this);
    data2->SetCaption("detail");
    data2->hide();
    DBGrid2 = new forms::DataGrid("DBGrid2", this);
    forms::MoveTwips(*DBGrid2, 120, 5700, 10800, 2400);
    DBGrid2->SetDataSource(data2);
    const int numero = DBGrid2->AddColumn("NumVente", "NumVente", 1200);
    DBGrid2->Columns(numero).SetNumberFormat(FormatNumero);
    DBGrid2->AddColumn("Réference", "Reference", 1200);
    DBGrid2->AddColumn("Désignation", "Designation", 3900);
    const int prix = DBGrid2->AddColumn("Prix", "PrixAchatUnit", 1500);
    DBGrid2->Columns(prix).SetNumberFormat(FormatMonnaie);
    DBGrid2->AddColumn("Quantité", "Quantite", 1200);
    DBGrid2->AddColumn("QteDistribuer", "QteDistribuer", 1500);
    DBGrid2->SetAllowUpdate(false);

    CmdClose = new forms::CommandButton("CmdClose", "Fermer", this);
    forms::MoveTwips(*CmdClose, 9420, 8250, 1500, 420);

    for (forms::OptionButton* option : {SSOptionDate, SSOptionClient, SSOptionNom})
        connect(option, &forms::OptionButton::Click, this, [this] { AppliquerOptionRecherche(); });
    connect(DBGrid1, &forms::DataGrid::HeadClick, this, [this](int c) { DBGrid1_HeadClick(c); });
    connect(TextCherche, &QLineEdit::textChanged, this, [this] { TextCherche_Change(); });
    forms::OnKeyPress(TextCherche, [this](int& k) { TextCherche_KeyPress(k); });
    // Each move of the header list loads its lines, then may extend the list at its edges.
    connect(data1, &forms::DataControl::MoveComplete, this, [this] {
        ChargerDetailVente();
        // On the last header read, the next ones are read; on the first, the ones before it.
        LireAutour();
    });
    connect(DBGrid1->View()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // When every row fits, the maximum is 0; v > 0 keeps that case out of LireSuite, so only
        // LirePrecedents is tried.
        if (v > 0 && v == DBGrid1->View()->verticalScrollBar()->maximum())
            LireSuite();
        else if (v == 0)
            LirePrecedents();
    });
    // A Requery replaces the recordset without a move, so the lines are loaded again here.
    connect(data1, &forms::DataControl::RecordsetChanged, this, [this] { ChargerDetailVente(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });

    Move(0, 0, 11280, 9240);
}

void FrmVente::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    cn1.Open(Global::ChaineConnexion);
    cn2.Open(Global::ChaineConnexion);
    cmd2.SetActiveConnection(cn2);
    // debut_ is empty at load, so the first Tranche headers of the date order are read.
    rs1.OpenClient(cmd1, cn1, ListeVentes::Lecture(Ordre(), debut_, Tranche),
                   ado::adLockPessimistic);
    data1->SetRecordset(rs1);
}

void FrmVente::Form_Activate()
{
    // When the date option is already chosen, the mode is applied directly; otherwise setting the
    // option runs it through its Click connection.
    if (SSOptionDate->Value())
        AppliquerOptionRecherche();
    else
        SSOptionDate->SetValue(true);
    // Read again at each later opening, for the movements recorded since. Right after the load
    // the rows are those just read: the list only goes to its first row, as a new read does.
    if (relire_) {
        // The list starts over from the first of the order, and demandes_ is set back so that
        // ToutLu judges this read.
        debut_.reset();
        cmd1.SetCommandText(ListeVentes::Lecture(Ordre(), debut_, Tranche));
        demandes_ = Tranche;
        data1->Refresh();
    } else if (rs1.State() == ado::adStateOpen && rs1.RecordCount() > 0) {
        rs1.MoveFirst();
    }
    relire_ = true;
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FrmVente::Form_Unload(int& cancel)
{
    (void)cancel;
    if (forms::Form* principale = FenetrePrincipale::Chargee())
        principale->setEnabled(true);
    // Each release and close runs even when an earlier one fails.
    vb::ResumeNext span;
    span.Run([&] { cmd1.ReleaseConnection(); }, [&] { cmd2.ReleaseConnection(); },
             [&] { cn1.Close(); }, [&] { cn2.Close(); });
}

void FrmVente::CmdClose_Click()
{
    Hide();
}

void FrmVente::AppliquerOptionRecherche()
{
    try {
        TextCherche->setFocus();
        const int ancien = mode;
        mode = SSOptionDate->Value() ? ModeDate : SSOptionNom->Value() ? ModeNom : ModeSalarie;
        TextCherche->clear();
        // Only a change of mode rereads, because the order depends on the mode; the old debut_
        // belongs to the other order, so it is dropped.
        if (rs1.State() == ado::adStateOpen && mode != ancien) {
            debut_.reset();
            Lire(Tranche);
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

ListeVentes::Ordre FrmVente::Ordre() const
{
    if (mode == ModeDate)
        return {"LaDate", true};
    return {mode == ModeSalarie ? "Utilisateur" : "Nom", false};
}

bool FrmVente::ToutLu() const
{
    // Fewer rows than asked for means the order ran out: asking for 1000 and getting 640 is the
    // whole order. A count of exactly 1000 still counts as not all read, and the next read of 2000
    // settles it.
    return rs1.RecordCount() < demandes_;
}

void FrmVente::Lire(long nombre)
{
    // The current header's number is passed so that the same row is current again after the read.
    Relire(nombre, ado::OpenOnRow(rs1) ? rs1["NumVente"].Value() : vb::Variant::Null(),
           Defilement::Garde);
}

void FrmVente::Relire(long nombre, const vb::Variant& numero, Defilement defilement)
{
    QScrollBar* barre = DBGrid1->View()->verticalScrollBar();
    // The position is taken before the Requery, which resets the scroll bar.
    const int position = barre->value();
    const long avant = rs1.RecordCount();
    // This blocks the re-entrant reads that the Requery's moves and scrolls would start; the catch
    // clears the flag before rethrowing.
    lecture_ = true;
    try {
        cmd1.SetCommandText(ListeVentes::Lecture(Ordre(), debut_, nombre));
        demandes_ = nombre;
        rs1.Requery();
        if (!numero.IsNull() && rs1.RecordCount() > 0) {
            // The search starts from the first row; when the header is not found, the first row is
            // made current.
            rs1.Find("NumVente =" + vb::CStr(numero), 0, ado::adSearchForward,
                     ado::adBookmarkFirst);
            if (rs1.Eof())
                rs1.MoveFirst();
        }
        if (defilement == Defilement::Garde)
            barre->setValue(position);
        else if (defilement == Defilement::Decale)
            barre->setValue(position + int(rs1.RecordCount() - avant));
    } catch (...) {
        lecture_ = false;
        throw;
    }
    lecture_ = false;
}

void FrmVente::LireSuite()
{
    if (lecture_ || recherche_ || rs1.State() != ado::adStateOpen || ToutLu())
        return;
    try {
        // The list is read again from debut_, each read twice the one before: 1000, 2000, 4000.
        Lire(2 * demandes_);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

void FrmVente::LirePrecedents()
{
    // Without debut_, the list already starts at the first header of the order.
    if (lecture_ || recherche_ || !debut_ || rs1.State() != ado::adStateOpen)
        return;
    try {
        const long ajout = demandes_;
        const vb::Variant numero =
            ado::OpenOnRow(rs1) ? rs1["NumVente"].Value() : vb::Variant::Null();
        // Fewer headers before it than asked for: the list starts with the first of the order.
        debut_ = Entete(ListeVentes::Precedent(Ordre(), *debut_, ajout));
        // Example: a list of 1000 from header H starts 1000 headers before H and holds 2000.
        Relire(demandes_ + ajout, numero, Defilement::Decale);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

void FrmVente::LireAutour()
{
    if (lecture_ || recherche_ || !ado::OpenOnRow(rs1))
        return;
    const long position = rs1.AbsolutePosition();
    // AbsolutePosition counts from 1, so a position equal to RecordCount is the last row.
    if (position == rs1.RecordCount())
        LireSuite();
    else if (position == 1)
        LirePrecedents();
}

void FrmVente::Montrer(const ListeVentes::Entete& entete)
{
    const std::string critere = "NumVente =" + std::to_string(entete.numero);
    rs1.Find(critere, 0, ado::adSearchForward, ado::adBookmarkFirst);
    if (!rs1.Eof())
        return;
    // As many headers before it as after it.
    debut_ = Entete(ListeVentes::Precedent(Ordre(), entete, Tranche));
    Relire(2 * Tranche, vb::Variant(entete.numero), Defilement::Suit);
}

void FrmVente::AllerAuPremier()
{
    // The list already starts at the first of the order, so a move is enough.
    if (!debut_) {
        rs1.MoveFirst();
        return;
    }
    debut_.reset();
    Relire(Tranche, vb::Variant::Null(), Defilement::Suit);
}

std::optional<ListeVentes::Entete> FrmVente::Entete(const std::string& sql)
{
    ado::Recordset rs;
    rs.Open(sql, cn1);
    std::optional<ListeVentes::Entete> entete;
    if (!rs.Eof())
        entete =
            ListeVentes::Entete{vb::CLng(rs.Fields(0L).Value()), rs.Fields(1L).Value().IsNull()};
    rs.Close();
    return entete;
}

// A column's header chooses the search on that column.
void FrmVente::DBGrid1_HeadClick(int colIndex)
{
    if (colIndex == 1)
        SSOptionDate->SetValue(true);
    else if (colIndex == 2)
        SSOptionClient->SetValue(true);
}

bool FrmVente::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the search box empties it; the event is then handled as usual.
    if (watched == TextCherche && event->type() == QEvent::MouseButtonPress)
        TextCherche_Click();
    return forms::Form::eventFilter(watched, event);
}

void FrmVente::TextCherche_Click()
{
    TextCherche->clear();
}

void FrmVente::TextCherche_KeyPress(int& keyAscii)
{
    if (mode == ModeDate)
        keyAscii = forms::AcceptKey(keyAscii, "0123456789/:");
}

void FrmVente::ChercherDate(const std::string& texte)
{
    const vb::Date saisie = vb::CDate(texte);
    // A fraction in the date's serial means a time was typed.
    const bool avecHeure = saisie.serial != std::floor(saisie.serial);
    const std::string critere = avecHeure ? "(LaDate)<=" + Litteral(saisie)
                                          : "(LaDate)<" + Litteral(vb::DateAdd("d", 1, saisie));
    rs1.Find(critere, 0, ado::adSearchForward, ado::adBookmarkFirst);
    // The headers on or before the moment end the order, but for those without a date: one found
    // below the list's first row is their first. Found on the first row, or not found in a list
    // that does not hold the whole order, their first may lie outside the list.
    if (rs1.Eof() ? !debut_ && ToutLu() : !debut_ || rs1.AbsolutePosition() > 1)
        return;
    // Beyond the headers read: the wait pointer shows and the windows stay drawn.
    const forms::LongWork attente;
    // Without a header to start after, the whole order is searched through its index.
    if (const auto premier = Entete(ListeVentes::Premier(Ordre(), std::nullopt, critere)))
        Montrer(*premier);
}

void FrmVente::ChercherDebut(const std::string& texte)
{
    const std::string champ = Ordre().cle;
    const std::string prefixe = vb::UCase(texte);
    // The upper-cased text is escaped for LIKE, its quotes doubled, then followed by the *
    // wildcard.
    const std::string motif =
        champ + " like '" + ado::DoubledQuotes(ado::LikeLiteral(prefixe)) + "*'";
    // Taken before the Find, which searches from the current row forward.
    const bool surRang = ado::OnRow(rs1);
    rs1.Find(motif, 0, ado::adSearchForward);
    if (!surRang || !rs1.Eof() || ToutLu())
        return;
    // Not among the headers read: the first one after them, on the order's index, within the
    // range of the texts that start with the typed text. The range starts at the last header
    // read when that one lies in it; else every text of the range comes after that header.
    const long dernier = rs1.RecordCount();
    // The key of the last header read, to place the search after it.
    const vb::Variant cle = rs1.ValueAt(dernier, Ordinal(rs1, champ));
    std::string condition = motif;
    // When the text has an end of range, the condition stays within the keys that start with it.
    if (const auto fin = ado::LikePrefixEnd(prefixe))
        condition += " AND " + champ + " < '" + ado::DoubledQuotes(*fin) + "'";
    std::optional<ListeVentes::Entete> apres;
    // When the last key read is at or past the prefix, the search continues after that header.
    // Otherwise, a Null key included, the range starts at the prefix itself.
    if (!cle.IsNull() && ado::CompareText(vb::CStr(cle), prefixe) >= 0)
        apres =
            ListeVentes::Entete{vb::CLng(rs1.ValueAt(dernier, Ordinal(rs1, "NumVente"))), false};
    else
        condition += " AND " + champ + " >= '" + ado::DoubledQuotes(prefixe) + "'";
    const forms::LongWork attente;
    if (const auto trouve = Entete(ListeVentes::Premier(Ordre(), apres, condition)))
        Montrer(*trouve);
}

void FrmVente::TextCherche_Change()
{
    // With no header read, there is nothing to search.
    if (rs1.State() != ado::adStateOpen || rs1.RecordCount() < 1)
        return;
    const std::string texte = TextCherche->text().toStdString();
    // Clearing the box in the catch fires this handler again; saving and restoring the flag keeps
    // the outer search marked as running.
    const bool dejaEnCours = recherche_;
    recherche_ = true;
    try {
        if (mode == ModeDate) {
            // Fewer than 8 characters are not yet taken as a date.
            if (vb::Len(texte) >= 8)
                ChercherDate(texte);
        } else {
            ChercherDebut(texte);
        }
    } catch (const vb::Error&) {
        // A text that cannot be searched (no date) is emptied, which searches again.
        TextCherche->clear();
    }
    recherche_ = dejaEnCours;
    // Off the rows after a failed search, the list goes to its first header, then extends at its
    // edges; failures of these steps are ignored.
    vb::ResumeNext span;
    span([&] {
        if (rs1.Eof() || rs1.Bof())
            AllerAuPremier();
    });
    span([&] { LireAutour(); });
}

void FrmVente::ChargerDetailVente()
{
    try {
        if (cn2.State() != ado::adStateOpen || rs1.RecordCount() < 1 || rs1.Eof() || rs1.Bof())
            return;
        const vb::Variant numero = rs1["NumVente"].Value();
        if (numero.IsNull())
            return;
        int32_t n = 0;
        vb::ResumeNext ignore;
        // A number that does not convert leaves n at 0, and no lines are loaded.
        ignore([&] { n = vb::CLng(numero); });
        if (n == 0)
            return;
        // Every line, identical ones included: each is an issue of its own.
        cmd2.SetCommandText(
            "SELECT DetailVente.NumVente, DetailVente.Reference, "
            "DetailVente.Designation, DetailVente.PrixAchatUnit, "
            "DetailVente.Quantite FROM DetailVente INNER JOIN Ventes ON "
            "DetailVente.NumVente = Ventes.NumVente WHERE (DetailVente.NumVente = " +
            std::to_string(n) + ")");
        // The detail recordset on cn2 is requeried when it is already open, and opened otherwise.
        forms::RequeryOrOpen(rs2, cmd2, *data2);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}
