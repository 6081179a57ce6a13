/*
 * Keeps the list of maintenance badges in table BadgeMaintenance, shown read-only in DBGrid1
 * through data2, with Text2 as the box for the number. A number is either typed or read from the
 * badge reader by Command1, which then goes through CmdAdd_Click. It is added only when neither
 * this list nor any employee in Utilisateurs holds it. CmdModif writes the box to the current row,
 * CmdDelete removes that row after confirmation, and each move in the grid copies the row's number
 * into the box. Form_Load opens the connection every handler uses, and Form_Unload closes it.
 */
#include "harnix/staff/FenBadgeMaintenance.h"

#include "harnix/commun/ConflitPoste.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/magasin/Salaries.h"
#include "harnix/staff/EuroKey.h"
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

namespace {

QString Q(const std::string& texte)
{
    return QString::fromStdString(texte);
}

} // namespace

FenBadgeMaintenance::FenBadgeMaintenance()
{
    setObjectName("FenBadgeMaintenance");
    SetCaption("Badges de maintenances");

    auto* label = new forms::Label("Label1", "N° Badge:", this);
    forms::MoveTwips(*label, 120, 165, 1020, 285);
    Text2 = new QLineEdit(this);
    Text2->setObjectName("Text2");
    forms::MoveTwips(*Text2, 1140, 120, 2100, 345);
    forms::DigitsOnly(Text2);
    Command1 = new forms::CommandButton("Command1", "Lire le badge", this);
    forms::MoveTwips(*Command1, 120, 540, 3120, 420);

    DBGrid1 = new forms::DataGrid("DBGrid1", this);
    forms::MoveTwips(*DBGrid1, 120, 1080, 3120, 6480);
    DBGrid1->SetCaption("Badges de maintenances");
    data2 = new forms::DataControl("data2", this);
    forms::MoveTwips(*data2, 120, 7620, 3120, 360);
    data2->SetCaption({});
    DBGrid1->SetDataSource(data2);
    DBGrid1->AddColumn("N° de Badge", "NoBadge", 2640);
    DBGrid1->SetAllowUpdate(false);

    auto bouton = [this](const QString& nom, const QString& texte, int colonne, int ligne) {
        auto* b = new forms::CommandButton(nom, texte, this);
        forms::MoveTwips(*b, 120 + colonne * 1620, 8100 + ligne * 480, 1500, 420);
        return b;
    };
    CmdAdd = bouton("CmdAdd", "Ajouter", 0, 0);
    CmdModif = bouton("CmdModif", "Modifier", 1, 0);
    CmdDelete = bouton("CmdDelete", "Supprimer", 0, 1);
    CmdClose = bouton("CmdClose", "Fermer", 1, 1);

    connect(data2, &forms::DataControl::MoveComplete, this, [this] { data2_MoveComplete(); });
    connect(data2, &forms::DataControl::RecordsetChanged, this, [this] { data2_MoveComplete(); });
    connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
    connect(CmdModif, &QPushButton::clicked, this, [this] { CmdModif_Click(); });
    connect(CmdDelete, &QPushButton::clicked, this, [this] { CmdDelete_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // The size that the load gives it, so that its centring leaves it in the middle.
    Move(0, 0, 3495, 9870);
}

void FenBadgeMaintenance::Form_Load()
{
    // With an EAN-13 reader the box takes at most 12 characters.
    if (Saisie::TypeLecteurBadge() == Salaries::LecteurEan13)
        Saisie::LimiterSaisie(*Text2, 12);
    // Centred by the size it had before.
    FonctionUtilitaires::CentrerFenetre(*this);
    SetHeight(9870);
    SetWidth(3495);
    try {
        cn.Open(Global::ChaineConnexion);
        rs.OpenClient(cmd, cn, "BadgeMaintenance", ado::adLockOptimistic);
        data2->SetRecordset(rs);
        // The box's text is saved as the badge: no more than its column holds.
        forms::LimitToField(*Text2, rs.Fields("NoBadge"));
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("FenBadgeMaintenance Form_Load", erreur);
    }
}

void FenBadgeMaintenance::Form_Activate()
{
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FenBadgeMaintenance::Form_Unload(int& cancel)
{
    (void)cancel;
    vb::ResumeNext span;
    // The connection is closed even if releasing the command fails.
    span.Run([&] { cmd.ReleaseConnection(); }, [&] { cn.Close(); });
}

// Shows the current row's badge number.
void FenBadgeMaintenance::data2_MoveComplete()
{
    vb::ResumeNext span;
    span([&] {
        // With no row, or the cursor before the first or after the last row, the box keeps its
        // text; a null number leaves it as well.
        if (rs.RecordCount() < 1 || rs.Bof() || rs.Eof())
            return;
        const vb::Variant badge = rs["NoBadge"].Value();
        if (!badge.IsNull())
            Text2->setText(Q(vb::CStr(badge)));
    });
}

void FenBadgeMaintenance::CmdAdd_Click()
{
    if (Text2->text().isEmpty())
        return;
    ado::Command commande;
    ado::Recordset salaries;
    try {
        // When the reader type yields no number, the box's text is used as it stands.
        const std::string badge = NumeroSaisi().value_or(Text2->text().toStdString());
        // Quotes are doubled so that the number stays a single SQL literal inside the criterion.
        const std::string critere = "[NoBadge] like '" + ado::DoubledQuotes(badge) + "'";
        if (rs.RecordCount() > 0) {
            // Find searches from the current row, so the search starts from the first; a number
            // not found leaves the cursor at EOF.
            rs.MoveFirst();
            rs.Find(critere, 0, ado::adSearchForward);
            if (!rs.Eof()) {
                // A number the list already holds is dropped without a message, and the box
                // empties for the next one.
                Text2->clear();
                Text2->setFocus();
                return;
            }
        }
        salaries.OpenClient(commande, cn, "Utilisateurs", ado::adLockPessimistic);
        bool salarie = false;
        if (salaries.RecordCount() > 0) {
            // adBookmarkFirst starts the search at the first employee without moving there first.
            salaries.Find(critere, 0, ado::adSearchForward, ado::adBookmarkFirst);
            salarie = !salaries.Eof();
        }
        if (salarie) {
            // The message offers Cancel too, but either answer only closes it; nothing is added.
            forms::MsgBox("Badge déjà utilisé par un salarié!",
                          forms::vbOKCancel + forms::vbExclamation, "Erreur");
        } else {
            rs.AddNew();
            rs["NoBadge"] = badge;
            rs.Update();
            // Requery reloads the list, so the grid shows the stored row.
            rs.Requery();
        }
        salaries.Close();
        commande.ReleaseConnection();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdAdd_Click", erreur);
        // Drops an AddNew or edit left pending by the failure, so that the grid's next move does
        // not try to save it.
        ado::CancelPendingEdit(rs);
    }
}

void FenBadgeMaintenance::CmdModif_Click()
{
    try {
        const std::optional<std::string> badge = NumeroSaisi();
        // An empty or absent number leaves the field unchanged; Update still saves any other
        // pending edit.
        if (badge && !badge->empty())
            rs["NoBadge"] = *badge;
        rs.Update();
    } catch (const vb::Error& erreur) {
        // A refused number (one the list already holds) leaves the row as it was stored.
        FnTundrel::AfficherErreur("CmdModif_Click", erreur);
        ado::CancelPendingEdit(rs);
        DBGrid1->Refresh();
    }
}

void FenBadgeMaintenance::CmdDelete_Click()
{
    std::string badge;
    vb::ResumeNext span;
    // With no current row (for example an empty list) the read fails, and nothing is deleted or
    // asked.
    if (!span([&] { badge = vb::CStr(rs["NoBadge"].Value()); }))
        return;
    if (forms::MsgBox(Q("Confirmer la suppression de: " + badge + " !"),
                      forms::vbYesNo + forms::vbExclamation, "Confirmation") != forms::vbYes)
        return;
    try {
        rs.Delete();
    } catch (const vb::Error& erreur) {
        // A badge changed or deleted on another workstation stays as the file holds it.
        ConflitPoste::Signaler(erreur, rs, "Le badge " + badge);
        return;
    }
    // The next badge (or the new last one) takes the deleted one's place in the grid and the
    // box, so that the list no longer shows it and no change goes to a row that is gone.
    span([&] { ado::MoveAfterDelete(rs); });
}

std::optional<std::string> FenBadgeMaintenance::NumeroSaisi()
{
    std::string texte = Text2->text().toStdString();
    const std::optional<std::string> badge =
        Salaries::NumeroSaisi(Saisie::TypeLecteurBadge(), texte);
    // setText runs only when the text changed, so an unchanged box keeps its cursor position.
    if (Q(texte) != Text2->text())
        Text2->setText(Q(texte));
    return badge;
}

void FenBadgeMaintenance::CmdClose_Click()
{
    Unload();
}

// Reads a badge from the reader and adds it.
void FenBadgeMaintenance::Command1_Click()
{
    std::string badge;
    try {
        badge = EuroKey::LireBadge();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("LireBadge", erreur);
        return;
    }
    // No answer from the reader, or no number on the badge: nothing changes.
    if (badge == "ERREUR" || badge.empty())
        return;
    Text2->setText(Q(badge));
    // Adding through CmdAdd_Click keeps the same duplicate and employee checks as for a typed
    // number.
    CmdAdd_Click();
}
