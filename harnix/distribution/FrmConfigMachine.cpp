/*
 * Lists the distribution machines in a data grid. Clicking one reads its lines and slot counts
 * into a flex grid, with a fill bar beside each line and the model's picture on the right.
 * Configuration mode lets the user click a free line, pick an article in the article window and
 * save the grid's texts as the machine's configuration. The print buttons first rebuild the refill
 * data, for this machine or for all of them, then hand a sheet to the report window. The calls
 * share rsMachines' current row, NoMachineCourant, TypeAffichage, pasColonne_, LignesMachine and
 * LigneOccupee, and CmdClose's caption tells which view is in front.
 */
#include "harnix/distribution/FrmConfigMachine.h"

#include "harnix/commun/ChoixArticle.h"
#include "harnix/commun/Etats.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/magasin/MachinesDistribution.h"
#include "harnix/magasin/RemplissageMachines.h"
#include "platform/ado/CurrentRow.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/FileSearch.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace Machines = MachinesDistribution;
namespace Remplissage = RemplissageMachines;

namespace {

// The content grid is wide enough for a designation such as LUNETTES DE PROTECTION INCOLORES and
// for "Colonne 11"; the fill bars stand right of it, the picture and the buttons right of them.
constexpr int LargeurGrille = 7410;
// 7410 + 105 = 7515 twips. The bars are 2160 wide, so with GaucheBoutons = 7515 + 2340 = 9855 a
// gap of 180 twips separates them from the buttons.
constexpr int GaucheBarres = LargeurGrille + 105;
constexpr int GaucheBoutons = GaucheBarres + 2340;
// The lines' height and the grids' height: the header and 36 lines fit a screen 768 pixels
// high, less a task bar and the window's frame.
constexpr int HauteurLigne = 255;
// The header row is 540 high, so the header and 36 lines take 540 + 36 × 255 = 9720 twips, which
// fits in 9750.
constexpr int HauteurGrille = 9750;
// The window's outer height, frame included.
constexpr int HauteurFenetre = 10920;

// Opens a query on the connection with a client cursor and the given lock type. Errors from Open
// reach the caller, which catches them.
ado::Recordset Ouvrir(const std::string& texte, ado::Connection& cn, long verrou)
{
    ado::Recordset rs;
    rs.SetClientCursor(verrou);
    rs.Open(texte, cn);
    return rs;
}

} // namespace

// Only the machine list, Command3, Command4 and CmdClose show at first. The flex grid, the fill
// panel, the bars and the machine's buttons wait until a machine is chosen.
FrmConfigMachine::FrmConfigMachine()
{
    setObjectName("FrmConfigMachine");
    SetCaption("Configuration machine");
    // The article window hands a picked article to this window.
    ChoixArticleMachine::DefinirFenetre(
        []() -> ChoixArticleMachine& { return forms::form<FrmConfigMachine>(); });

    Label3 = new forms::Label("Label3", "Contenue machine ", this);
    forms::MoveTwips(*Label3, 120, 40, 6900, 285);
    Label3->hide();

    Adodc1 = new forms::DataControl("Adodc1", this);
    Adodc1->hide();
    DataGrid1 = new forms::DataGrid("DataGrid1", this);
    // The machine list and the flex grid share the same top-left corner. Only one of them is shown
    // at a time, switched by DataGrid1_Click and CmdClose_Click.
    forms::MoveTwips(*DataGrid1, 105, 345, 9195, HauteurGrille);
    DataGrid1->SetDataSource(Adodc1);
    DataGrid1->AddColumn("Numéro", "NoMachine", 1000);
    DataGrid1->AddColumn("Type", "Type", 800);
    DataGrid1->AddColumn("Nbre casier", "NbEmplacement", 1200);
    DataGrid1->AddColumn("Location", "Location", 3000);
    DataGrid1->AddColumn("Service", "Service", 2600);
    DataGrid1->SetAllowUpdate(false);

    MSFlexGrid1 = new forms::MSFlexGrid("MSFlexGrid1", this);
    forms::MoveTwips(*MSFlexGrid1, 105, 345, LargeurGrille, HauteurGrille);
    MSFlexGrid1->SetCols(6);
    MSFlexGrid1->hide();
    SSPanel3 = new forms::Panel("SSPanel3", "Remplissage", this);
    forms::MoveTwips(*SSPanel3, GaucheBarres, 360, 2160, 540);
    SSPanel3->hide();
    // Bar i starts at a top of 635 + 255 × i, which is the same top LireConfigMachine gives it
    // later as (i − 1) × h + h + 635 with h = 255. For example, bar 1 starts at 890.
    for (int i = 1; i <= NbLignesMax; ++i) {
        forms::FloodPanel& barre = SSPanel2.Add(i, new forms::FloodPanel({}, this));
        forms::MoveTwips(barre, GaucheBarres, 635 + HauteurLigne * i, 2160, HauteurLigne);
        barre.hide();
    }

    Picture1 = new forms::Image("Picture1", this);
    Picture1->SetStretch(true);
    forms::MoveTwips(*Picture1, GaucheBoutons, 120, 2640, 3300);

    // Each button sits in the right-hand column, 2640 wide and 600 high, at the given top.
    auto bouton = [this](const char* nom, const char* legende, int haut) {
        auto* b = new forms::CommandButton(nom, QString::fromUtf8(legende), this);
        forms::MoveTwips(*b, GaucheBoutons, haut, 2640, 600);
        return b;
    };
    CmdModeConfig = bouton("CmdModeConfig", "Activer mode configuration", 3540);
    CmdEnregiConfig = bouton("CmdEnregiConfig", "Enregistrer configuration", 4200);
    CmdRmplir = bouton("CmdRmplir", "Fiche de réapprovisionnement", 5040);
    Command1 = bouton("Command1", "Fiche de présentation des articles", 5700);
    Command2 = bouton("Command2", "Planche d'étiquette des articles", 6360);
    Command3 = bouton("Command3", "Fiche global de réapprovisionnement", 7200);
    Command4 = bouton("Command4", "Total des Articles à réapprovisionner", 7860);
    // A top of 345 + 9750 − 600 puts the button's bottom edge on the grids' bottom edge, at 10095.
    CmdClose = bouton("CmdClose", "Fermer", 345 + HauteurGrille - 600);
    for (QWidget* b : {CmdModeConfig, CmdEnregiConfig, CmdRmplir, Command1, Command2})
        b->hide();

    // Both a move and a new recordset refresh the picture. This way the picture follows the list's
    // current row, including when Form_Load first attaches the recordset.
    connect(Adodc1, &forms::DataControl::MoveComplete, this, [this] { Adodc1_MoveComplete(); });
    connect(Adodc1, &forms::DataControl::RecordsetChanged, this, [this] { Adodc1_MoveComplete(); });
    connect(DataGrid1, &forms::DataGrid::Click, this, [this] { DataGrid1_Click(); });
    connect(MSFlexGrid1, &forms::FlexGrid::Click, this, [this] { MSFlexGrid1_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(CmdModeConfig, &QPushButton::clicked, this, [this] { CmdModeConfig_Click(); });
    connect(CmdEnregiConfig, &QPushButton::clicked, this, [this] { CmdEnregiConfig_Click(); });
    connect(CmdRmplir, &QPushButton::clicked, this, [this] { CmdRmplir_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

// The width is 9855 + 2640 + 150 = 12645 twips. The flag is set before the connection opens, so it
// is set even when opening fails. rsMachines stays open with an optimistic lock until the unload.
void FrmConfigMachine::Form_Load()
{
    DataGrid1->show();
    SetHeight(HauteurFenetre);
    SetWidth(GaucheBoutons + 2640 + 150);
    FonctionUtilitaires::CentrerFenetre(*this);
    Global::ConfigMachineOuverte = true;
    try {
        cn.Open(Global::ChaineConnexion);
        rsMachines = Ouvrir("select * from Machines order by NoMachine", cn, ado::adLockOptimistic);
        Adodc1->SetRecordset(rsMachines);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("Form_Load", erreur);
    }
}

void FrmConfigMachine::Form_Activate()
{
    // The machine list comes to the front only while no machine is open, which is when CmdClose
    // reads "Fermer". Otherwise the open machine's grid stays shown.
    DataGrid1->setVisible(CmdClose->text() == "Fermer");
    DataGrid1->raise();
    Global::ConfigMachineOuverte = true;
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FrmConfigMachine::Form_Unload(int& cancel)
{
    (void)cancel;
    Global::ConfigMachineOuverte = false;
    // Each close runs even when the one before it fails, so the connection is closed even if
    // closing the recordset throws.
    vb::ResumeNext span;
    span.Run([&] { rsMachines.Close(); }, [&] { cn.Close(); });
}

// Another machine: shows its model's picture.
void FrmConfigMachine::Adodc1_MoveComplete()
{
    // Returns while rsMachines is not on a row, so the picture keeps showing the last machine's
    // model.
    if (!ado::OpenOnRow(rsMachines))
        return;
    vb::ResumeNext span;
    span([&] {
        // The picture file is "mod-" followed by the machine's type and ".jpg", searched in the
        // program folder ignoring case. When no file is found, the picture is emptied. A failure
        // inside is skipped and leaves the previous picture.
        const std::string nom =
            "mod-" + FonctionUtilitaires::ConvertNullStr(rsMachines["Type"].Value()) + ".jpg";
        const auto fichier = win::FindFileIgnoringCase(Global::ProgramFolder(), nom);
        Picture1->SetPicture(fichier ? ImageModele(*fichier) : QImage());
    });
}

// The walk over every machine of the global sheets shows each machine's model: a few models over
// hundreds of machines. Each picture is decoded once, and again when its file changed.
const QImage& FrmConfigMachine::ImageModele(const std::string& fichier)
{
    // These overloads take an error code, so a missing file does not throw. On error the date and
    // size get the library's error values instead. The cache entry is created on first use by the
    // map's operator[].
    std::error_code erreur;
    const auto date = std::filesystem::last_write_time(fichier, erreur);
    const auto taille = std::filesystem::file_size(fichier, erreur);
    Modele& modele = modeles_[fichier];
    // The picture is decoded again when it was never decoded or when the file's date or size
    // differ from the cached ones. A file that does not decode leaves a null image, so it is tried
    // again on each call.
    if (modele.image.isNull() || modele.date != date || modele.taille != taille)
        modele = {date, taille, QImage(QString::fromStdString(fichier))};
    return modele.image;
}

// Opens the chosen machine's configuration.
void FrmConfigMachine::DataGrid1_Click()
{
    if (!ado::OpenOnRow(rsMachines))
        return;
    try {
        // A Null or unreadable number raises an error, which shows the message and leaves the view
        // unchanged.
        NoMachineCourant = vb::CLng(rsMachines["NoMachine"].Value());
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("DataGrid1_Click", erreur);
        return;
    }
    for (QWidget* b : {CmdModeConfig, CmdRmplir, Command1, Command2})
        b->show();
    CmdClose->setText("Autre Machine");
    // TypeAffichage must be set before the call at the end, because VerifierMachineVide reads it
    // to choose the count column and the step.
    if (Machines::ParEtage(rsMachines["Chargement"].Value())) {
        TypeAffichage = 1;
        LireConfigMachineEtage();
    } else {
        TypeAffichage = 2;
        LireConfigMachineColonne();
    }
    // The button is enabled only when the occupancy read succeeds. The same call fills
    // LigneOccupee for this machine.
    CmdModeConfig->setEnabled(VerifierMachineVide());
}

// std::fmod keeps the sign: 4 gives 0 (even), while 3 gives 1 and −3 gives −1, both odd.
bool FrmConfigMachine::EstImpair(double n)
{
    return std::fmod(n, 2.0) != 0;
}

void FrmConfigMachine::LireConfigMachineEtage()
{
    LireConfigMachine(true);
}

void FrmConfigMachine::LireConfigMachineColonne()
{
    LireConfigMachine(false);
}

void FrmConfigMachine::LireConfigMachine(bool parEtage)
{
    if (NoMachineCourant == 0)
        return;
    DataGrid1->hide();
    const std::string no = std::to_string(NoMachineCourant);
    // The same column name groups the counts query, serves as the key in Unites and labels column
    // 0, for example "Colonne 11".
    const std::string colonne = Machines::ColonneComptes(parEtage);
    ado::Recordset lignes;
    ado::Recordset comptes;
    try {
        lignes = Remplissage::OuvrirLignesMachine(cn, no);
        comptes = Ouvrir(Machines::RequeteComptes(colonne, no), cn, ado::adLockReadOnly);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(parEtage ? "LireConfigMachineEtage" : "LireConfigMachineColonne",
                                  erreur);
        return;
    }

    // From here a failing statement is skipped: a Null leaves its cell empty and its field 0.
    vb::ResumeNext span;
    // The client cursor makes RecordCount the real number of lines. The grid gets one more row for
    // the header.
    const long nbLignes = lignes.RecordCount();
    forms::MSFlexGrid& grille = *MSFlexGrid1;
    span([&] { grille.SetRows(nbLignes + 1); });
    // The widths add up to 975 + 3435 + 900 + 667 + 667 + 690 = 7334 twips, which fits in the
    // grid's 7410.
    const int largeurs[] = {975, 3435, 900, 667, 667, 690};
    const char* titres[] = {
        "", "Désignation", "Référence", "Code Article", "Nbre d'unité", "Nbre à remplir"};
    for (int c = 0; c < 6; ++c) {
        grille.SetColWidth(c, largeurs[c]);
        grille.SetColAlignment(c, forms::flexAlignLeftCenter);
        if (c > 0)
            grille.SetTextMatrix(0, c, QString::fromUtf8(titres[c]));
    }
    grille.SetRowHeight(0, 540);
    // The bars are hidden and each array is cleared from index 1 on, so lines of an earlier
    // machine beyond this one's count keep neither a bar nor values.
    for (int i = 1; i <= NbLignesMax; ++i) {
        SSPanel2(i).hide();
        std::fill(LignesMachine[i].begin() + 1, LignesMachine[i].end(), 0);
    }
    grille.show();
    grille.raise();
    SSPanel3->show();
    Label3->show();
    span([&] {
        Label3->SetCaption(QString::fromStdString(
            "Contenue machine " +
            FonctionUtilitaires::ConvertNullStr(rsMachines["Location"].Value())));
    });

    vb::Variant type, emplacements, portes;
    span.Run([&] { type = rsMachines["Type"].Value(); },
             [&] { emplacements = rsMachines["NbEmplacement"].Value(); },
             [&] { portes = rsMachines["NbPorte"].Value(); });
    // A machine read by floor steps by 1. A machine read by column takes its step from the model's
    // type. The step is kept for VerifierMachineVide.
    pasColonne_ = parEtage ? 1 : Machines::PasColonne(type);
    // Without a capacity, the "Nbre à remplir" column stays empty and each bar stays at 0.
    const std::optional<double> capacite = Machines::Capacite(parEtage, emplacements, portes);

    for (int i = 1; i <= nbLignes; ++i) {
        const int ligne = Machines::NumeroLigne(i, pasColonne_);
        // Lines beyond NbLignesMax are still listed in the grid, but their values go into a
        // throwaway array and they get no bar.
        const bool avecBarre = i <= NbLignesMax;
        std::array<int32_t, 7> vide{};
        std::array<int32_t, 7>& champs = avecBarre ? LignesMachine[i] : vide;
        // None when the line has no slot rows or its count cannot be read.
        double compte = 0;
        bool avecUnites = false;
        span([&] {
            if (const std::optional<double> u = Machines::Unites(comptes, colonne, ligne)) {
                compte = *u;
                avecUnites = true;
            }
        });
        // Even lines (2, 4, …) shade cells 1 to 5 and their bar. Column 0 keeps its usual color.
        if (!EstImpair(i)) {
            for (int c = 1; c <= 5; ++c) {
                grille.SetRow(i);
                grille.SetCol(c);
                grille.SetCellBackColor(CouleurLignePaire);
            }
            if (avecBarre)
                SSPanel2(i).SetBackColor(CouleurLignePaire);
        }
        grille.SetRowHeight(i, HauteurLigne);
        grille.SetTextMatrix(i, 0, QString::fromStdString(colonne + " " + std::to_string(ligne)));
        champs[ChampLigne] = ligne;
        // The cell is emptied before the read, so a failing read leaves it blank. The designation
        // passes ChampLigne as "store nowhere", which keeps the line number written just above.
        auto cellule = [&](int c, const char* champ, Champ destination) {
            grille.SetTextMatrix(i, c, "");
            span([&] {
                const vb::Variant v = lignes[champ].Value();
                grille.SetTextMatrix(i, c, QString::fromStdString(vb::CStr(v)));
                if (destination != ChampLigne)
                    champs[destination] = vb::CLng(v);
            });
        };
        cellule(1, "Designation", ChampLigne);
        cellule(2, "ReferenceArticle", ChampReference);
        cellule(3, "CodeArticle", ChampCode);
        grille.SetTextMatrix(i, 4, "");
        grille.SetTextMatrix(i, 5, "");
        // The level stays 0, an empty bar, when the line has no count or the machine no capacity.
        int niveau = 0;
        if (avecUnites) {
            grille.SetTextMatrix(i, 4, QString::fromStdString(vb::CStr(vb::Variant(compte))));
            span([&] { champs[ChampUnites] = vb::CLng(vb::Variant(compte)); });
            if (capacite) {
                const Machines::RemplissageAffiche r = Machines::Remplissage(*capacite, compte);
                grille.SetTextMatrix(i, 5,
                                     QString::fromStdString(vb::CStr(vb::Variant(r.aRemplir))));
                champs[ChampARemplir] = r.aRemplirEntier;
                niveau = r.niveau;
            }
        }
        champs[ChampMachine] = NoMachineCourant;
        if (avecBarre) {
            forms::FloodPanel& barre = SSPanel2(i);
            const int h = grille.RowHeight(i);
            // Places bar i at i × h + 635, following the row's actual height.
            forms::MoveTwips(barre, GaucheBarres, (i - 1) * h + h + 635, 2160, h);
            barre.show();
            barre.raise();
            barre.SetFloodPercent(niveau);
        }
        // The loop counts up to nbLignes rather than testing Eof, so a failed move still ends
        // after RecordCount lines.
        span([&] { lignes.MoveNext(); });
    }
    span.Run([&] { lignes.Close(); }, [&] { comptes.Close(); });
}

void FrmConfigMachine::CmdClose_Click()
{
    // With a machine open (its buttons visible), the button returns to the machine list. Otherwise
    // it hides the window, which stays loaded, clears the open flag and lets the article window
    // show its stock grid again.
    if (!CmdModeConfig->isHidden()) {
        DataGrid1->show();
        DataGrid1->raise();
        for (QWidget* b : {CmdModeConfig, CmdRmplir, Command1, Command2, CmdEnregiConfig})
            b->hide();
        CmdClose->setText("Fermer");
        return;
    }
    Global::ConfigMachineOuverte = false;
    CmdEnregiConfig->hide();
    Hide();
    if (ChoixArticle* stock = ChoixArticle::Chargee())
        stock->DBGridStockVisible();
    CmdClose->setText("Fermer");
}

// Configuration mode.

bool FrmConfigMachine::VerifierMachineVide()
{
    // Flags of an earlier machine never stand for this one's lines.
    LigneOccupee.fill(false);
    try {
        const std::string colonne = Machines::ColonneComptes(TypeAffichage == 1);
        ado::Recordset rs =
            Ouvrir(Machines::RequeteComptes(colonne, std::to_string(NoMachineCourant)), cn,
                   ado::adLockReadOnly);
        std::map<long, bool> occupee;
        while (!rs.Eof()) {
            occupee[static_cast<long>(FonctionUtilitaires::ConvertNullNum(rs[colonne].Value()))] =
                FonctionUtilitaires::ConvertNullNum(rs["CompteDeReference"].Value()) > 0;
            rs.MoveNext();
        }
        rs.Close();
        // Each flag describes the grid line of its index, whatever its physical column.
        const int pas = TypeAffichage == 1 ? 1 : pasColonne_;
        // Grid line i is described by flag i − 1, read at the physical line that NumeroLigne gives
        // for i.
        for (int i = 1; i <= NbLignesMax; ++i) {
            auto trouvee = occupee.find(Machines::NumeroLigne(i, pas));
            LigneOccupee[static_cast<size_t>(i - 1)] = trouvee != occupee.end() && trouvee->second;
        }
        return true;
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("VerifierMachineVide", erreur);
        return false;
    }
}

void FrmConfigMachine::CmdModeConfig_Click()
{
    // Does nothing while no machine's grid is shown.
    if (MSFlexGrid1->isHidden())
        return;
    if (VerifierMachineVide()) {
        ModeConfig = true;
        CmdEnregiConfig->show();
    } else {
        forms::MsgBox("Opération impossible, la machine n'est pas vide !",
                      forms::vbCritical + forms::vbOKOnly);
    }
}

// In configuration mode, picks the article of the clicked line.
void FrmConfigMachine::MSFlexGrid1_Click()
{
    if (!ModeConfig)
        return;
    // The three choice fields are reset first, so only a pick made during this click can fill the
    // line.
    const int r = MSFlexGrid1->Row();
    CodeArticleChoisi = 0;
    ReferenceChoisie = 0;
    DesignationChoisie.clear();
    // Only the lines that the flags describe can be given an article.
    if (r < 1 || r > NbLignesMax || LigneOccupee[static_cast<size_t>(r - 1)])
        return;
    // Rejects the header row, lines beyond the flags and occupied lines.
    ChoixArticle::Fenetre()->MontrerPourChoix(*this, ChoixArticle::Fiche::Montree);
    // Closing without a pick takes the article off the line.
    const bool choisi = ReferenceChoisie != 0;
    // Column 3 takes the code, column 2 the reference and column 1 the designation, as in the
    // headers.
    MSFlexGrid1->SetTextMatrix(r, 3, choisi ? QString::number(CodeArticleChoisi) : QString());
    MSFlexGrid1->SetTextMatrix(r, 2, choisi ? QString::number(ReferenceChoisie) : QString());
    MSFlexGrid1->SetTextMatrix(r, 1,
                               choisi ? QString::fromStdString(DesignationChoisie) : QString());
}

void FrmConfigMachine::CmdEnregiConfig_Click()
{
    try {
        // EcrireConfiguration asks for each grid line r and builds it from the texts of columns 1
        // to 3. The save button hides only on success, so a failed save can be run again.
        Remplissage::EcrireConfiguration(cn, NoMachineCourant, [this](int32_t r) {
            auto texte = [&](int c) { return MSFlexGrid1->TextMatrix(r, c).toStdString(); };
            return Remplissage::LigneDeTextes(texte(1), texte(2), texte(3));
        });
        CmdEnregiConfig->hide();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdEnregiConfig_Click", erreur);
    }
}

// Refill list and machine sheets.

bool FrmConfigMachine::RemplisageMachine()
{
    // Takes lines from index 1 until the first whose line number is 0 or until NbLignesMax, with
    // the values LireConfigMachine last stored.
    std::vector<Remplissage::LigneRemplissage> lignes;
    for (int i = 1; i <= NbLignesMax && LignesMachine[i][ChampLigne] != 0; ++i) {
        const auto& l = LignesMachine[i];
        lignes.push_back({l[ChampLigne], l[ChampReference], l[ChampCode], l[ChampUnites],
                          l[ChampARemplir], l[ChampMachine]});
    }
    try {
        Remplissage::EcrireRemplissage(cn, lignes);
        return true;
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("RemplisageMachine", erreur);
        return false;
    }
}

bool FrmConfigMachine::RemplissageMachineGlobal()
{
    try {
        // The build walks rsMachines, which leaves its current row on the machine ImprimerFiche
        // then reads.
        Remplissage::RemplirListeGlobale(cn, rsMachines);
        return true;
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("RemplissageMachineGlobal", erreur);
        return false;
    }
}

// A failed rebuild shows its message and prints nothing. Both range checks run before the int16_t
// casts below, so the casts only take numbers that passed.
void FrmConfigMachine::ImprimerFiche(Reconstruction reconstruction, const std::string& requete,
                                     const std::string& titre, const std::string& fichier)
{
    if (reconstruction == Reconstruction::Machine && !RemplisageMachine())
        return;
    if (reconstruction == Reconstruction::Globale && !RemplissageMachineGlobal())
        return;
    Etats& compteRendu = *Etats::Fenetre();
    // The shown machine for its own sheets; for the global ones the list's machine, its last
    // after the build's walk.
    int64_t numero = NoMachineCourant;
    // One machine's sheets pass 1. The global sheets pass the number of machines in the list
    // instead.
    int64_t second = 1;
    if (reconstruction == Reconstruction::Globale) {
        numero = 0;
        if (ado::OpenOnRow(rsMachines)) {
            vb::ResumeNext span;
            span([&] { numero = vb::CLng(rsMachines["NoMachine"].Value()); });
        }
        second = rsMachines.RecordCount();
    }
    if (!Remplissage::NumeroImprimable(numero)) {
        forms::MsgBox("Le numéro de machine " + QString::number(numero) + " dépasse " +
                          QString::number(Remplissage::PlafondFiche) +
                          " : la fiche ne peut pas être imprimée.",
                      forms::vbExclamation + forms::vbOKOnly);
        return;
    }
    if (!Remplissage::NombreImprimable(second)) {
        forms::MsgBox("Plus de " + QString::number(Remplissage::PlafondFiche) +
                          " machines : la fiche ne peut pas être imprimée.",
                      forms::vbExclamation + forms::vbOKOnly);
        return;
    }
    // requete names the query that the report's data comes from.
    compteRendu.CreerEtatRemplissageMach(static_cast<int16_t>(numero), static_cast<int16_t>(second),
                                         requete);
    compteRendu.ImprimerEtat(fichier, "", titre, "ARemplissageMachine");
}

void FrmConfigMachine::CmdRmplir_Click()
{
    ImprimerFiche(Reconstruction::Machine, "RemplissageMachine", "Fiche de réapprovisionnement",
                  "RemplissageMachine.RPT");
}

// Prints the list of the articles available.
void FrmConfigMachine::Command1_Click()
{
    // No rebuild is needed here: the list is printed from the data as it stands.
    ImprimerFiche(Reconstruction::Aucune, "PresentationArticle", "Liste des articles disponibles",
                  "FicheSelectProduit.RPT");
}

// Prints the machine's product labels.
void FrmConfigMachine::Command2_Click()
{
    // Like the refill sheet, the labels first rebuild this machine's refill lines.
    ImprimerFiche(Reconstruction::Machine, "RemplissageMachine",
                  "Etiquette - Avery L7161 - 63,5 x 46,6 cm", "FicheImageProduit.RPT");
}

// Prints the global refilling sheet.
void FrmConfigMachine::Command3_Click()
{
    ImprimerFiche(Reconstruction::Globale, "RemplissageMachine",
                  "Fiche global de réapprovisionnement", "RemplissageMachineGlobal.RPT");
}

// Prints the total of the articles to refill.
void FrmConfigMachine::Command4_Click()
{
    ImprimerFiche(Reconstruction::Globale, "RemplissageMachine",
                  "Total des Articles a réapprovisionner", "RemplissageMachineGlobalTotalArt.RPT");
}
