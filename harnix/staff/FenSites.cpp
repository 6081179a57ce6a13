/*
 * Lets the user maintain sites and, for the current site, its services. Two read-only grids are
 * bound through data controls to a site recordset and a service recordset, both on one connection.
 * A move in the site grid fills the site boxes and queries the services again, filtered on the
 * site's NoSite; a move in the service grid fills the service boxes. "Ajouter" clears the boxes
 * and puts the matching save button into add mode. The save button then checks that the name is
 * unused, adds or edits the row and shows it again. Form_Load must run before any handler, because
 * it opens the connection and the site recordset.
 */
#include "harnix/staff/FenSites.h"

#include "harnix/commun/ConflitPoste.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/forms/BoundControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Keys.h"
#include "platform/forms/MousePointer.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"

namespace {

constexpr int StyleErreur = forms::vbCancelTryContinue + forms::vbExclamation; // 54

// Builds a caption label and a one-line box at the given top, in twips. The label sits 45 twips
// lower so that its text lines up with the box. Both are children of the parent, so Qt deletes
// them with it.
QLineEdit* Boite(QWidget* parent, const QString& nom, const QString& libelle, int top, int largeur)
{
    auto* label = new forms::Label("Label" + nom, libelle, parent);
    forms::MoveTwips(*label, 120, top + 45, 1300, 285);
    auto* boite = new QLineEdit(parent);
    boite->setObjectName(nom);
    forms::MoveTwips(*boite, 1440, top, largeur, 345);
    return boite;
}

// The save button shows add mode by its caption "Enregistrer", underlined.
void ModeAjout(forms::CommandButton* bouton, bool ajout)
{
    // EnregistrerSite and EnregistrerService compare this caption with "Enregistrer" to choose
    // between AddNew and editing the current row, so the caption is the only place where add mode
    // is kept.
    bouton->setText(ajout ? "Enregistrer" : "Modifier");
    QFont police = bouton->font();
    police.setUnderline(ajout);
    bouton->setFont(police);
}

// Whether a recordset on the command text holds a row whose field matches the name as a whole.
bool NomExiste(const ado::Connection& cn, const std::string& texte, const std::string& champ,
               const std::string& nom)
{
    // Works on its own command and recordset, so the bound recordsets do not move. Any error from
    // the query or the search counts as "not found".
    try {
        ado::Command cmd;
        ado::Recordset rs;
        rs.OpenClient(cmd, cn, texte, ado::adLockOptimistic);
        bool trouve = false;
        if (rs.RecordCount() > 0) {
            // Find searches forward from the current row, so the search starts at the first row.
            // An empty recordset is skipped, since it has no row to move to.
            rs.MoveFirst();
            // A quote in the name is doubled so that "L'ATELIER" is searched as it stands.
            rs.Find(champ + " like '" + ado::DoubledQuotes(nom) + "'");
            trouve = !rs.Eof();
        }
        rs.Close();
        cmd.ReleaseConnection();
        return trouve;
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

// Builds two frames, each with a hidden data control, a grid on it, edit boxes and three buttons.
// The sites frame sits above the services frame.
FenSites::FenSites()
{
    setObjectName("FenSites");
    SetCaption("Sites et Services");

    SSFrame1 = new forms::Frame("SSFrame1", "Sites", this);
    data1 = new forms::DataControl("data1", SSFrame1);
    data1->hide();
    DataGrid2 = new forms::DataGrid("DataGrid2", SSFrame1);
    DataGrid2->SetCaption("Sites");
    DataGrid2->AddColumn("Nom ", "NomSite", 2400);
    DataGrid2->AddColumn("Adresse", "Adresse", 3400);
    DataGrid2->AddColumn("Informations", "Info", 2600);
    // Rows change only through the boxes and the save buttons, which add the checks that the grid
    // would bypass.
    DataGrid2->SetAllowUpdate(false);
    DataGrid2->SetDataSource(data1);
    Text3 = Boite(SSFrame1, "Text3", "Nom Site:", 3120, 4000);
    Text5 = Boite(SSFrame1, "Text5", "adresse:", 3540, 6000);
    Text4 = Boite(SSFrame1, "Text4", "Informations:", 3960, 6000);
    CommandAddSite = new forms::CommandButton("CommandAddSite", "Ajouter", SSFrame1);
    CommandModifSite = new forms::CommandButton("CommandModifSite", "Modifer", SSFrame1);
    CommandSuppSite = new forms::CommandButton("CommandSuppSite", "Supprimer", SSFrame1);

    Services = new forms::Frame("Services", "Services", this);
    data2 = new forms::DataControl("data2", Services);
    data2->hide();
    DBGrid1 = new forms::DataGrid("DBGrid1", Services);
    DBGrid1->SetCaption("Services");
    DBGrid1->AddColumn("Nom", "NomService", 3000);
    DBGrid1->AddColumn("Informations", "Info", 5000);
    DBGrid1->SetAllowUpdate(false);
    DBGrid1->SetDataSource(data2);
    Text1 = Boite(Services, "Text1", "Nom service:", 3120, 4000);
    Text2 = Boite(Services, "Text2", "Informations:", 3540, 6000);
    CmdAdd = new forms::CommandButton("CmdAdd", "Ajouter", Services);
    CmdModifier = new forms::CommandButton("CmdModifier", "Modifer", Services);
    CmdDel = new forms::CommandButton("CmdDel", "Supprimer", Services);
    CmdClose = new forms::CommandButton("CmdClose", "Fermer", this);

    forms::MoveTwips(*SSFrame1, 120, 120, 9360, 4920);
    forms::MoveTwips(*DataGrid2, 120, 300, 9120, 2700);
    forms::MoveTwips(*CommandAddSite, 1440, 4440, 1500, 375);
    forms::MoveTwips(*CommandModifSite, 3060, 4440, 1500, 375);
    forms::MoveTwips(*CommandSuppSite, 4680, 4440, 1500, 375);
    forms::MoveTwips(*Services, 120, 5160, 9360, 4500);
    forms::MoveTwips(*DBGrid1, 120, 300, 9120, 2700);
    forms::MoveTwips(*CmdAdd, 1440, 4020, 1500, 375);
    forms::MoveTwips(*CmdModifier, 3060, 4020, 1500, 375);
    forms::MoveTwips(*CmdDel, 4680, 4020, 1500, 375);
    forms::MoveTwips(*CmdClose, 7980, 9780, 1500, 375);
    // The window gets its size before it is centred, so that the centring uses the final size.
    Move(0, 0, 9600, 10700);
    // The window opens in the middle of the screen.
    FonctionUtilitaires::CentrerFenetre(*this);

    connect(data1, &forms::DataControl::MoveComplete, this, [this] { data1_MoveComplete(); });
    // A recordset handed to a data control stands on its first row: the same as a move.
    connect(data1, &forms::DataControl::RecordsetChanged, this, [this] { data1_MoveComplete(); });
    connect(data2, &forms::DataControl::MoveComplete, this, [this] { data2_MoveComplete(); });
    connect(data2, &forms::DataControl::RecordsetChanged, this, [this] { data2_MoveComplete(); });
    connect(CommandAddSite, &QPushButton::clicked, this, [this] { CommandAddSite_Click(); });
    connect(CommandModifSite, &QPushButton::clicked, this, [this] { CommandModifSite_Click(); });
    connect(CommandSuppSite, &QPushButton::clicked, this, [this] { CommandSuppSite_Click(); });
    connect(CmdAdd, &QPushButton::clicked, this, [this] { CmdAdd_Click(); });
    connect(CmdModifier, &QPushButton::clicked, this, [this] { CmdModifier_Click(); });
    connect(CmdDel, &QPushButton::clicked, this, [this] { CmdDel_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    // Only the service name box filters keys; the site boxes take any character.
    forms::OnKeyPress(Text1, [this](int& keyAscii) { Text1_KeyPress(keyAscii); });
}

void FenSites::Form_Load()
{
    cn.Open(Global::ChaineConnexion);
    // The service command needs its connection before the site recordset is bound. Binding raises
    // RecordsetChanged, which runs data1_MoveComplete and then AfficherServices, and that sets the
    // command text and runs it.
    cmdServices.SetActiveConnection(cn);
    rsSites.OpenClient(cmdSites, cn, "Sites", ado::adLockOptimistic);
    data1->SetRecordset(rsSites);
    // The boxes' texts are saved into these columns: none takes more than its column holds.
    forms::LimitToField(*Text3, rsSites.Fields("NomSite"));
    forms::LimitToField(*Text4, rsSites.Fields("Info"));
    forms::LimitToField(*Text5, rsSites.Fields("Adresse"));
}

void FenSites::Form_Activate()
{
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FenSites::Form_Unload(int& cancel)
{
    (void)cancel;
    // The site command lets go of the connection before the connection is closed.
    cmdSites.ReleaseConnection();
    cn.Close();
}

void FenSites::CmdClose_Click()
{
    Unload();
}

// Another site: shows its fields in the boxes.
void FenSites::data1_MoveComplete()
{
    // Each field is read in its own span step, so a field that fails to read leaves its box
    // unchanged and the other boxes are still filled.
    vb::ResumeNext span;
    auto montrer = [&](QLineEdit* boite, const char* champ) {
        span([&] {
            boite->setText(QString::fromStdString(
                FonctionUtilitaires::ConvertNullStr(rsSites.Fields(champ).Value())));
        });
    };
    bool lignes = false;
    // If RecordCount fails, for example on a closed recordset, lignes stays false and the boxes
    // are cleared.
    span([&] { lignes = rsSites.RecordCount() > 0; });
    if (lignes) {
        montrer(Text3, "NomSite");
        montrer(Text4, "Info");
        montrer(Text5, "Adresse");
    } else {
        Text3->clear();
        Text4->clear();
        Text5->clear();
    }
    // Also runs when there is no site row; ConditionSite then returns empty and the services grid
    // is left as it is.
    AfficherServices();
}

// Another service: shows its name in the box.
void FenSites::data2_MoveComplete()
{
    vb::ResumeNext span;
    bool lignes = false;
    span([&] { lignes = rsServices.RecordCount() > 0; });
    if (lignes) {
        span([&] {
            Text1->setText(QString::fromStdString(
                FonctionUtilitaires::ConvertNullStr(rsServices.Fields("NomService").Value())));
        });
        span([&] {
            Text2->setText(QString::fromStdString(
                FonctionUtilitaires::ConvertNullStr(rsServices.Fields("Info").Value())));
        });
    } else {
        Text1->clear();
        Text2->clear();
    }
}

std::string FenSites::ConditionSite() const
{
    // Empty when there is no usable current site: an empty set, a position before the first or
    // after the last row, or a deleted row. Otherwise the condition tests NoSite. For example,
    // NoSite 7 gives "=7", so the query becomes "Services where Site=7"; a null NoSite gives " IS
    // NULL".
    if (rsSites.RecordCount() == 0 || rsSites.Eof() || rsSites.Bof() ||
        (rsSites.Status() & ado::adRecDeleted) != 0)
        return {};
    const vb::Variant no = rsSites.Fields("NoSite").Value();
    return no.IsNull() ? " IS NULL" : "=" + vb::CStr(no);
}

void FenSites::AfficherServices()
{
    try {
        const std::string condition = ConditionSite();
        // A bare "=" with no value would make an invalid query, so it is skipped like an empty
        // condition.
        if (condition.empty() || condition == "=")
            return;
        cmdServices.SetCommandText("Services where Site" + condition + " order by NomService");
        // RequeryOrOpen runs the command on the services recordset bound to data2. The service
        // boxes are then held to the lengths of the columns.
        if (forms::RequeryOrOpen(rsServices, cmdServices, *data2)) {
            forms::LimitToField(*Text1, rsServices.Fields("NomService"));
            forms::LimitToField(*Text2, rsServices.Fields("Info"));
        }
    } catch (const vb::Error& e) {
        FnTundrel::AfficherErreur(e.Description(), e);
    }
}

void FenSites::CommandAddSite_Click()
{
    // Nothing is written yet: the row is added only when the save button, now in add mode, is
    // clicked.
    Text3->clear();
    Text4->clear();
    Text5->clear();
    Text3->setFocus();
    ModeAjout(CommandModifSite, true);
}

void FenSites::CmdAdd_Click()
{
    Text2->clear();
    Text1->clear();
    Text1->setFocus();
    ModeAjout(CmdModifier, true);
}

void FenSites::CommandModifSite_Click()
{
    EnregistrerSite();
}

void FenSites::CmdModifier_Click()
{
    EnregistrerService();
}

void FenSites::EnregistrerSite()
{
    // The caption is put back at once, so add mode ends with this click whatever the checks below
    // decide.
    const bool ajout = CommandModifSite->text() == "Enregistrer";
    if (ajout)
        ModeAjout(CommandModifSite, false);
    // The boxes are read first: the new row's move shows its empty fields in them.
    const std::string nom = Text3->text().toStdString();
    const std::string info = Text4->text().toStdString();
    const std::string adresse = Text5->text().toStdString();
    // With an empty name, nothing is saved.
    if (nom.empty())
        return;
    vb::ResumeNext span;
    if (ajout) {
        // The check is made only when adding; renaming the current site is not checked for
        // duplicates.
        if (SiteExiste(nom)) {
            forms::MsgBox(QString::fromStdString("Le Site " + nom + " existe déjà !"), StyleErreur,
                          "Erreur");
            Text3->clear();
            return;
        }
        span([&] { rsSites.AddNew(); });
    }
    span([&] { rsSites.Fields("NomSite") = vb::Variant(nom); });
    span([&] { rsSites.Fields("Info") = vb::Variant(info); });
    span([&] { rsSites.Fields("Adresse") = vb::Variant(adresse); });
    // If Update fails, the pending edit is cancelled, so the recordset does not stay in edit mode
    // and the grid shows the stored values.
    if (!span([&] { rsSites.Update(); }))
        ado::CancelPendingEdit(rsSites);
    if (ajout) {
        // The new row's move showed it empty: the boxes and the services show the saved site.
        data1_MoveComplete();
    } else {
        // Requerying the recordset makes the grid read the saved values again. The bookmark brings
        // it back to the edited site.
        ado::Bookmark position;
        span([&] { position = rsSites.GetBookmark(); });
        span([&] { rsSites.Requery(); });
        span([&] { rsSites.SetBookmark(position); });
    }
}

void FenSites::EnregistrerService()
{
    const bool ajout = CmdModifier->text() == "Enregistrer";
    if (ajout)
        ModeAjout(CmdModifier, false);
    const std::string nom = Text1->text().toStdString();
    const std::string info = Text2->text().toStdString();
    if (nom.empty())
        return;
    vb::ResumeNext span;
    if (ajout) {
        if (ServiceExiste(nom)) {
            forms::MsgBox(QString::fromStdString("Le Service " + nom + " existe déjà !"),
                          StyleErreur, "Erreur");
            Text1->clear();
            return;
        }
        span([&] { rsServices.AddNew(); });
    }
    span([&] { rsServices.Fields("NomService") = vb::Variant(nom); });
    span([&] { rsServices.Fields("Info") = vb::Variant(info); });
    // The service is attached to the site that is current in the upper grid.
    span([&] { rsServices.Fields("Site") = rsSites.Fields("NoSite").Value(); });
    if (!span([&] { rsServices.Update(); }))
        ado::CancelPendingEdit(rsServices);
    if (ajout) {
        // The new row's move showed it empty: the boxes show the saved service.
        data2_MoveComplete();
    } else {
        ado::Bookmark position;
        span([&] { position = rsServices.GetBookmark(); });
        span([&] { rsServices.Requery(); });
        span([&] { rsServices.SetBookmark(position); });
    }
}

bool FenSites::SiteExiste(const std::string& nom)
{
    return NomExiste(cn, "Sites", "NomSite", nom);
}

bool FenSites::ServiceExiste(const std::string& nom)
{
    // An error while reading the current site is ignored and leaves the condition empty. The name
    // is then reported as unused.
    std::string condition;
    try {
        condition = ConditionSite();
    } catch (const vb::Error&) {
    }
    if (condition.empty())
        return false;
    // Only the current site's services are searched, so the same service name can exist under
    // another site.
    return NomExiste(cn, "Services where Site" + condition, "NomService", nom);
}

void FenSites::CommandSuppSite_Click()
{
    // Deletes the current site without asking. If ConflitPoste::Signaler handles the error, the
    // handler stops there. Otherwise a refusal is shown, and the requery below brings back what
    // the database holds.
    try {
        rsSites.Delete();
    } catch (const vb::Error& e) {
        if (ConflitPoste::Signaler(e, rsSites, "Le site"))
            return;
        forms::MsgBox("Suppression non autorisé !", StyleErreur, "Erreur");
    }
    try {
        rsSites.Requery();
    } catch (const vb::Error& e) {
        FnTundrel::AfficherErreur("CommandSuppSite_Click", e);
    }
}

void FenSites::CmdDel_Click()
{
    // Same flow as CommandSuppSite_Click, applied to the current service.
    try {
        rsServices.Delete();
    } catch (const vb::Error& e) {
        if (ConflitPoste::Signaler(e, rsServices, "Le service"))
            return;
        forms::MsgBox("Suppression non autorisé !", StyleErreur, "Erreur");
    }
    try {
        rsServices.Requery();
    } catch (const vb::Error& e) {
        FnTundrel::AfficherErreur("CmdDel_Click", e);
    }
}

// The service name takes letters and digits only.
void FenSites::Text1_KeyPress(int& keyAscii)
{
    keyAscii = forms::LetterOrDigitKey(keyAscii);
}
