/*
 * Builds an allocation of needs. The user puts sites, services and one profile into the criteria
 * table DotationEnCours, picks a period and optionally one machine, and CalculDotation computes
 * the lines into MSFlexGrid1. Those lines are then either committed through EnregistrementDotation
 * or exported to a workbook. Sites, criteria and profiles share connection cn, while services come
 * through cn2 and are re-queried for each site that data1 moves to. Each computation's state is
 * kept in dernierCalcul_, and a commit is refused unless the present choices give that same state,
 * so what is written is what the grid shows.
 */
#include "harnix/staff/FenDotation.h"

#include "harnix/commun/Calendrier.h"
#include "harnix/commun/ConflitPoste.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/magasin/CriteresDotation.h"
#include "harnix/magasin/EnregistrementDotation.h"
#include "harnix/magasin/Salaries.h"
#include "harnix/staff/PanneauMachines.h"
#include "platform/ado/CurrentRow.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/KeepDrawn.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/forms/WaitPointer.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Process.h"
#include "platform/workbook/Workbook.h"

#include <optional>
#include <tuple>

using FonctionUtilitaires::ConvertNullStr;

namespace {

using Salaries::NbMachines;
// The fill of the TOTAL lines, &H8DD1FE.
constexpr long CouleurTotal = forms::Rgb(254, 209, 141);
// The width of a site's name in the lists, in twips.
constexpr int LargeurSite = 2790;

QString Q(const std::string& texte)
{
    return QString::fromStdString(texte);
}

// Finds the position of the named field by exact name; an unknown name raises error 3265.
long IndexChamp(const ado::Recordset& rs, const std::string& nom)
{
    const ado::Fields champs = rs.Fields();
    for (long i = 0; i < champs.Count(); ++i)
        if (champs.Item(i).Name() == nom)
            return i;
    vb::Raise(3265);
}

} // namespace

FenDotation::FenDotation()
{
    setObjectName("FenDotation");
    SetCaption("Dotations");

    // Each grid gets its own hidden data control and is read-only; choices are made through the
    // buttons under the grids.
    auto grille = [this](const QString& nom, const QString& titre, forms::DataControl*& donnees,
                         const QString& nomDonnees) {
        donnees = new forms::DataControl(nomDonnees, this);
        donnees->hide();
        auto* g = new forms::DataGrid(nom, this);
        g->SetCaption(titre);
        g->SetAllowUpdate(false);
        g->SetDataSource(donnees);
        return g;
    };
    auto bouton = [this](const QString& nom, const QString& texte, QWidget* parent = nullptr) {
        return new forms::CommandButton(nom, texte, parent ? parent : this);
    };
    auto etiquette = [this](forms::ControlArray<forms::Label>& tableau, int index) {
        return &tableau.Add(index, new forms::Label({}, {}, this));
    };

    // The site columns show a site's whole name ("USINE DE CLERMONT-FERRAND"), so that sites of
    // one town's prefix stay apart; the address scrolls.
    DataGrid1 = grille("DataGrid1", "Sites", data1, "data1");
    DataGrid1->AddColumn("Site", "NomSite", LargeurSite);
    DataGrid1->AddColumn("Adresse", "Adresse", 2000);
    DataGrid2 = grille("DataGrid2", "Services", data2, "data2");
    DataGrid2->AddColumn("Service", "NomService", 1740);
    DataGrid4 = grille("DataGrid4", "Profiles", data4, "data4");
    DataGrid4->AddColumn("Profiles", "Profile", 1620);
    DataGrid3 = grille("DataGrid3", "Critères du calcul", data3, "data3");
    DataGrid3->AddColumn("Site", "NomSite", LargeurSite);
    DataGrid3->AddColumn("Service", "NomService", 1380);
    DataGrid3->AddColumn("Profile", "Profile", 1320);
    CmdSelecSites = bouton("CmdSelecSites", "Sélectionner");
    CmdSelecService = bouton("CmdSelecService", "Sélectionner");
    CmdSelectProfile = bouton("CmdSelectProfile", "Sélectionner");
    CmdDelCritere = bouton("CmdDelCritere", "Supprimer");
    // Label1 takes indexes 1, 2 and 4, the numbers of the site, service and profile grids, so that
    // DataGrid_RowColChange reaches each grid's label by that number; Label2(0) shows the period.
    for (int index : {1, 2, 4})
        etiquette(Label1, index);
    etiquette(Label2, 0);
    CmdDate = bouton("CmdDate", "Période");
    Command2 = bouton("Command2", "Machine(s)");
    CmdGenerer = bouton("CmdGenerer", "Générer le calcul");
    // Runs from 0 to 100 and shows only while a computation or a commit runs.
    Progression = new QProgressBar(this);
    Progression->setObjectName("Progression");
    Progression->setRange(0, 100);
    Progression->hide();
    MSFlexGrid1 = new forms::MSFlexGrid("MSFlexGrid1", this);
    Command1 = bouton("Command1", "Imprimer");
    CmdFixerDotation = bouton("CmdFixerDotation", "Effectuer la distribution");
    CmdClose = bouton("CmdClose", "Fermer");

    // The machine panel lies over the result grid while it is open.
    SSPanel2 = new forms::Panel("SSPanel2", {}, this);
    SSPanel2->setAutoFillBackground(true);
    // Seven machines per column: machine k goes to column k/7, row k%7, so k = 9 sits in the
    // second column, third row, at 3540, 780 twips.
    for (int k = 0; k < NbMachines; ++k) {
        auto& option = CheckBox1.Add(k, new forms::OptionButton({}, "Machine N°", SSPanel2));
        forms::MoveTwips(option, 120 + (k / 7) * 3420, 120 + (k % 7) * 330, 3300, 285);
    }
    CmdMachAutoriseSelec = bouton("CmdMachAutoriseSelec", "Toute les machines", SSPanel2);
    CmdMachAuriseOK = bouton("CmdMachAuriseOK", "OK", SSPanel2);
    forms::MoveTwips(*CmdMachAutoriseSelec, 120, 2520, 2200, 375);
    forms::MoveTwips(*CmdMachAuriseOK, 2460, 2520, 1000, 375);
    SSPanel2->hide();
    // Gives the result grid its header before any computation.
    PreparerGrille();

    // The three lists and the criteria side by side, each list's button and its chosen name under
    // it, the period, machine and computation in one row, the result grid below them; as wide as
    // a 1024-pixel screen, frame included.
    forms::MoveTwips(*DataGrid1, 120, 120, 4200, 2500);
    forms::MoveTwips(*CmdSelecSites, 120, 2700, 1400, 375);
    forms::MoveTwips(Label1(1), 120, 3135, 4200, 285);
    forms::MoveTwips(*DataGrid2, 4440, 120, 2280, 2500);
    forms::MoveTwips(*CmdSelecService, 4440, 2700, 1400, 375);
    forms::MoveTwips(Label1(2), 4440, 3135, 2280, 285);
    forms::MoveTwips(*DataGrid4, 6840, 120, 2160, 2500);
    forms::MoveTwips(*CmdSelectProfile, 6840, 2700, 1400, 375);
    forms::MoveTwips(Label1(4), 6840, 3135, 2160, 285);
    forms::MoveTwips(*DataGrid3, 9120, 120, 6000, 2500);
    forms::MoveTwips(*CmdDelCritere, 9120, 2700, 1400, 375);
    forms::MoveTwips(*CmdDate, 120, 3540, 1400, 375);
    forms::MoveTwips(Label2(0), 1620, 3585, 1200, 285);
    forms::MoveTwips(*Command2, 2940, 3540, 1400, 375);
    forms::MoveTwips(*CmdGenerer, 4440, 3540, 2200, 375);
    forms::MoveTwips(*Progression, 6760, 3570, 4000, 315);
    forms::MoveTwips(*MSFlexGrid1, 120, 4020, 15000, 5360);
    forms::MoveTwips(*SSPanel2, 2940, 3900, 6960, 3000);
    forms::MoveTwips(*Command1, 120, 9500, 1400, 375);
    forms::MoveTwips(*CmdFixerDotation, 1640, 9500, 2600, 375);
    forms::MoveTwips(*CmdClose, 13720, 9500, 1400, 375);
    CreerBoutonMouvements();
    Move(0, 0, 15360, 10500);

    // A move in the sites list, or a new recordset on it, reloads the services of the current
    // site.
    connect(data1, &forms::DataControl::MoveComplete, this, [this] { data1_MoveComplete(); });
    connect(data1, &forms::DataControl::RecordsetChanged, this, [this] { data1_MoveComplete(); });
    // The three lists share one handler, which is told which grid changed.
    for (forms::DataGrid* g : {DataGrid1, DataGrid2, DataGrid4})
        connect(g, &forms::DataGrid::RowColChange, this,
                [this, g](const vb::Variant& lastRow, int) { DataGrid_RowColChange(g, lastRow); });
    const std::pair<forms::CommandButton*, void (FenDotation::*)()> clics[] = {
        {CmdClose, &FenDotation::CmdClose_Click},
        {CmdSelecSites, &FenDotation::CmdSelecSites_Click},
        {CmdSelecService, &FenDotation::CmdSelecService_Click},
        {CmdSelectProfile, &FenDotation::CmdSelectProfile_Click},
        {CmdDelCritere, &FenDotation::CmdDelCritere_Click},
        {CmdDate, &FenDotation::CmdDate_Click},
        {Command2, &FenDotation::Command2_Click},
        {CmdMachAuriseOK, &FenDotation::CmdMachAuriseOK_Click},
        {CmdMachAutoriseSelec, &FenDotation::CmdMachAutoriseSelec_Click},
        {CmdGenerer, &FenDotation::CmdGenerer_Click},
        {CmdFixerDotation, &FenDotation::CmdFixerDotation_Click},
        {Command1, &FenDotation::Command1_Click}};
    for (const auto& [b, action] : clics)
        connect(b, &QPushButton::clicked, this, [this, action = action] { (this->*action)(); });
}

// Opens a client-side, optimistically locked recordset on the given table or query text; the
// connection and command stay with the caller.
ado::Recordset FenDotation::Ouvrir(ado::Connection& connexion, ado::Command& commande,
                                   const std::string& texte)
{
    ado::Recordset rs;
    rs.OpenClient(commande, connexion, texte, ado::adLockOptimistic);
    return rs;
}

void FenDotation::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    // The profile choice starts locked; MajEtatCriteres unlocks it when no criterion exists yet.
    DataGrid4->setEnabled(false);
    CmdSelectProfile->setEnabled(false);
    try {
        // Both connections first: the sites' first row loads its services at once.
        cn.Open(Global::ChaineConnexion);
        cn2.Open(Global::ChaineConnexion);
        // Only cmdServices goes to cn2; ChargerServices later sets just its text.
        cmdServices.SetActiveConnection(cn2);
        rsSites = Ouvrir(cn, cmdSites, "Sites");
        data1->SetRecordset(rsSites);
        // Criteria come sorted by site, then by service.
        rsCriteres = Ouvrir(cn, cmdCriteres, "DotationEnCours order by NomSite, NomService");
        data3->SetRecordset(rsCriteres);
        rsProfiles = Ouvrir(cn, cmdProfiles, "ProfileQuota order by Profile");
        data4->SetRecordset(rsProfiles);
        MajEtatCriteres();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("FenDotation Form_Load", erreur);
    }
}

void FenDotation::Form_Activate()
{
    forms::SetMousePointer(forms::MousePointer::Default);
}

void FenDotation::Form_Unload(int& cancel)
{
    (void)cancel;
    vb::ResumeNext span;
    span.Run([&] { cn.Close(); }, [&] { cn2.Close(); });
}

void FenDotation::CmdClose_Click()
{
    Unload();
}

// Another site: loads its services.
void FenDotation::data1_MoveComplete()
{
    // Another site makes the chosen service name obsolete.
    Label1(2).SetCaption({});
    ChargerServices();
    // ChargerServices raised the flag so that the services grid's row changes during the reload do
    // not set its label; the flag drops here.
    ChargementServices = false;
}

void FenDotation::ChargerServices()
{
    ChargementServices = true;
    try {
        // With cn2 not open or no current site, nothing is loaded and the services list keeps the
        // previous site's rows.
        if (cn2.State() != ado::adStateOpen || !ado::OpenOnRow(rsSites))
            return;
        const vb::Variant site = rsSites["NoSite"].Value();
        if (site.IsNull())
            return;
        // NoSite 12 gives "Services where site =12".
        cmdServices.SetCommandText("Services where site =" + vb::CStr(site));
        // The first site opens the recordset and binds it to data2; later sites re-run the same
        // command with its new text.
        if (rsServices.State() != ado::adStateOpen) {
            rsServices.SetClientCursor(ado::adLockOptimistic);
            rsServices.Open(cmdServices);
            data2->SetRecordset(rsServices);
        } else {
            rsServices.Requery();
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

void FenDotation::DataGrid_RowColChange(forms::DataGrid* grille, const vb::Variant& lastRow)
{
    if (lastRow.IsNull())
        return;
    if (grille == DataGrid2 && ChargementServices)
        return;
    const std::tuple<forms::DataGrid*, ado::Recordset*, int, const char*> suivis[] = {
        {DataGrid1, &rsSites, 1, "NomSite"},
        {DataGrid2, &rsServices, 2, "NomService"},
        {DataGrid4, &rsProfiles, 4, "Profile"}};
    for (const auto& [g, rs, index, champ] : suivis) {
        // A list of one row or fewer, or one with no current row, leaves its label as it is.
        if (g != grille || rs->State() != ado::adStateOpen || rs->RecordCount() <= 1 ||
            !ado::OpenOnRow(*rs))
            continue;
        Label1(index).SetCaption(Q(ConvertNullStr((*rs)[champ].Value())));
    }
}

CriteresDotation::Profil FenDotation::ProfilChoisi() const
{
    // The profile that new criteria receive: NoQuota 0 and "TOUS" until one is chosen or read from
    // existing criteria.
    return {NoQuotaChoisi, ProfileChoisi};
}

void FenDotation::CmdSelecSites_Click()
{
    try {
        if (!ado::OpenOnRow(rsSites))
            return;
        const CriteresDotation::Site site{rsSites["NoSite"].Value(), rsSites["NomSite"].Value()};
        // The site is added with the chosen profile; a site already among the criteria is refused
        // with a message.
        if (CriteresDotation::AjouterSite(cn, site, ProfilChoisi()) ==
            CriteresDotation::Refus::SiteChoisi) {
            forms::MsgBox(Q("Le site " + ConvertNullStr(site.NomSite) + " est déjà sélectionné!"),
                          forms::vbOKCancel, "Erreur");
            return;
        }
        rsCriteres.Requery();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdSelecSites_Click", erreur);
    }
}

void FenDotation::CmdSelecService_Click()
{
    try {
        if (!ado::OpenOnRow(rsSites) || !ado::OpenOnRow(rsServices))
            return;
        const CriteresDotation::Site site{rsSites["NoSite"].Value(), rsSites["NomSite"].Value()};
        const CriteresDotation::Service service{rsServices["NoService"].Value(),
                                                rsServices["NomService"].Value()};
        // A service is refused when every service of the site, or this service, is already chosen.
        const CriteresDotation::Refus refus =
            CriteresDotation::AjouterService(cn, site, service, ProfilChoisi());
        if (refus == CriteresDotation::Refus::TousLesServicesChoisis) {
            forms::MsgBox(Q("Tous les services de " + ConvertNullStr(site.NomSite) +
                            " sont déjà sélectionnés!"),
                          forms::vbOKCancel, "Erreur");
            return;
        }
        if (refus == CriteresDotation::Refus::ServiceChoisi) {
            forms::MsgBox(
                Q("Le service " + ConvertNullStr(service.NomService) + " est déjà sélectionné!"),
                forms::vbOKCancel, "Erreur");
            return;
        }
        // Once a service is chosen, the profile can no longer change.
        DataGrid4->setEnabled(false);
        CmdSelectProfile->setEnabled(false);
        rsCriteres.Requery();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdSelecService_Click", erreur);
    }
}

void FenDotation::CmdSelectProfile_Click()
{
    try {
        if (!ado::OpenOnRow(rsProfiles) || !ado::OpenOnRow(rsSites))
            return;
        // Once a profile is chosen, services can no longer be added.
        DataGrid2->setEnabled(false);
        CmdSelecService->setEnabled(false);
        // A null NoQuota makes the conversion fail, which lands in the error message below.
        NoQuotaChoisi = vb::CLng(rsProfiles["NoQuota"].Value());
        ProfileChoisi = ConvertNullStr(rsProfiles["Profile"].Value());
        Label1(4).SetCaption(Q(ProfileChoisi));
        // Applies the chosen profile to the current site's criteria in cn.
        CriteresDotation::AppliquerProfil(
            cn, {rsSites["NoSite"].Value(), rsSites["NomSite"].Value()}, ProfilChoisi());
        rsCriteres.Requery();
        DataGrid4->setEnabled(false);
        CmdSelectProfile->setEnabled(false);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdSelectProfile_Click", erreur);
    }
}

void FenDotation::CmdDelCritere_Click()
{
    try {
        // A press on an empty list resets the profile and unlocks the lists through
        // MajEtatCriteres; deleting the last criterion does not do so until the next press.
        if (rsCriteres.RecordCount() > 0) {
            if (ado::OpenOnRow(rsCriteres)) {
                rsCriteres.Delete();
                // The grid stands on the next row, or the last one, for a further press.
                ado::MoveAfterDelete(rsCriteres);
            }
        } else {
            MajEtatCriteres();
        }
    } catch (const vb::Error& erreur) {
        // When ConflitPoste handles a criterion changed or removed on another workstation, nothing
        // more is shown; any other error goes to the general message.
        if (ConflitPoste::Signaler(erreur, rsCriteres, "Le critère"))
            return;
        FnTundrel::AfficherErreur("CmdDelCritere_Click", erreur);
    }
}

void FenDotation::MajEtatCriteres()
{
    try {
        // Without criteria, every choice is open and the profile is TOUS. With criteria, the
        // current row's profile becomes the chosen one and the profile list locks, while the
        // services list stays as it was.
        if (rsCriteres.RecordCount() <= 0) {
            NoQuotaChoisi = 0;
            ProfileChoisi = "TOUS";
            for (QWidget* controle : std::initializer_list<QWidget*>{DataGrid4, CmdSelectProfile,
                                                                     DataGrid2, CmdSelecService})
                controle->setEnabled(true);
        } else {
            NoQuotaChoisi = vb::CLng(rsCriteres["NoQuota"].Value());
            ProfileChoisi = vb::CStr(rsCriteres["Profile"].Value());
            DataGrid4->setEnabled(false);
            CmdSelectProfile->setEnabled(false);
        }
    } catch (const vb::Error&) {
        // A profile that cannot be read falls back to TOUS without a message.
        NoQuotaChoisi = 0;
        ProfileChoisi = "TOUS";
    }
    Label1(4).SetCaption(Q(ProfileChoisi));
}

void FenDotation::CmdDate_Click()
{
    // The calendar is modal, so the period is read only after it closes.
    forms::form<Calendrier>().Show(forms::Modal, this);
    try {
        NbJours = vb::CLng(vb::Variant(Global::PeriodeFin - Global::PeriodeDebut));
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdDate_Click", erreur);
        return;
    }
    // The label counts both ends: the 1st to the 31st gives a difference of 30 and shows "31
    // Jours". A difference below 1 blanks the label, and GenererDotation then uses 365.
    if (NbJours < 1)
        Label2(0).SetCaption({});
    else
        Label2(0).SetCaption(QString::number(NbJours + 1) + " Jours");
}

// Lists the machines to choose from for the allocation's filter.
void FenDotation::Command2_Click()
{
    // Cleared first, so that a list with no machine, where the panel stays hidden, leaves the
    // filter empty.
    MachineFiltre.clear();
    try {
        if (PanneauMachines::Lister(cn, CheckBox1, "choisies") > 0) {
            SSPanel2->show();
            SSPanel2->raise();
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("Command2_Click", erreur);
    }
}

void FenDotation::CmdMachAuriseOK_Click()
{
    // The filter becomes the 1-based number of the last checked machine: box 2 checked gives "3",
    // and none checked leaves the filter empty.
    for (int k = 0; k < NbMachines; ++k)
        if (CheckBox1(k).Value())
            MachineFiltre = std::to_string(k + 1);
    SSPanel2->hide();
}

void FenDotation::CmdMachAutoriseSelec_Click()
{
    MachineFiltre.clear();
    // An empty filter stands for all machines; the boxes are unchecked to match.
    for (int k = 0; k < NbMachines; ++k)
        CheckBox1(k).SetValue(false);
    SSPanel2->hide();
}

void FenDotation::CmdGenerer_Click()
{
    GenererDotation();
}

std::vector<CalculDotation::Critere> FenDotation::LireCriteres()
{
    std::vector<CalculDotation::Critere> criteres;
    // Field positions are looked up once, then rows 1 to RecordCount are read by position.
    const long site = IndexChamp(rsCriteres, "NoSite");
    const long service = IndexChamp(rsCriteres, "NoService");
    const long profil = IndexChamp(rsCriteres, "NoQuota");
    for (long position = 1; position <= rsCriteres.RecordCount(); ++position)
        criteres.push_back({rsCriteres.ValueAt(position, site),
                            rsCriteres.ValueAt(position, service),
                            rsCriteres.ValueAt(position, profil)});
    return criteres;
}

FenDotation::Calcul FenDotation::EtatActuel()
{
    Calcul etat{{}, NbJours, MachineFiltre, {}};
    const std::vector<CalculDotation::Critere> criteres = LireCriteres();
    for (const CalculDotation::Critere& c : criteres)
        etat.Criteres.emplace_back(ConvertNullStr(c.NoSite), ConvertNullStr(c.NoService),
                                   ConvertNullStr(c.NoQuota));
    // CmdFixerDotation compares this snapshot with dernierCalcul_ to know whether the grid still
    // matches the choices.
    etat.Filtre =
        CalculDotation::Filtre(CalculDotation::ConstruireConditions(criteres), MachineFiltre);
    return etat;
}

void FenDotation::AfficherProgression(int pourcentage)
{
    // Repaints only when the percentage changes, so the many calls of a long computation cost
    // little.
    if (Progression->value() == pourcentage)
        return;
    Progression->setValue(pourcentage);
    Progression->repaint();
}

void FenDotation::PreparerGrille()
{
    // The rows of a computation go in one step, not one by one: each removal shifts the rows below.
    MSFlexGrid1->SetRows(1);
    MSFlexGrid1->Clear();
    MSFlexGrid1->SetCols(9);
    // Designations, sites and services use the grid's width, so that they read whole.
    const std::tuple<int, const char*, int> colonnes[] = {
        {0, "", forms::flexAlignGeneral},
        {0, "", forms::flexAlignGeneral},
        {700, "", forms::flexAlignRightCenter},
        {1200, "Ref. Article", forms::flexAlignLeftCenter},
        {4200, "Désignation", forms::flexAlignLeftCenter},
        {600, "Taille", forms::flexAlignLeftCenter},
        {700, "Qté", forms::flexAlignCenterCenter},
        {2600, "Site", forms::flexAlignGeneral},
        {2600, "Service", forms::flexAlignGeneral}};
    for (int colonne = 0; colonne < 9; ++colonne) {
        const auto& [largeur, titre, alignement] = colonnes[colonne];
        MSFlexGrid1->SetColWidth(colonne, largeur);
        MSFlexGrid1->SetTextMatrix(0, colonne, QString::fromUtf8(titre));
        MSFlexGrid1->SetColAlignment(colonne, alignement);
    }
}

void FenDotation::GenererDotation()
{
    Progression->setValue(0);
    Progression->show();
    CritereSites.clear();
    CritereServices.clear();
    CritereProfile.clear();
    StockInsuffisant = false;
    // An unset or empty period is taken as a year; this happens before the state snapshot, so the
    // snapshot holds 365.
    if (NbJours < 1) {
        NbJours = 365;
        Label2(0).SetCaption(QString::number(NbJours) + " Jours");
    }
    try {
        // With no criteria nothing is computed; the grid, NbLignesResultat and dernierCalcul_ keep
        // the previous computation.
        if (rsCriteres.RecordCount() <= 0) {
            Progression->hide();
            return;
        }
        const Calcul etat = EtatActuel();
        const CalculDotation::Conditions conditions =
            CalculDotation::ConstruireConditions(LireCriteres());
        CritereSites = conditions.CritereSites;
        CritereServices = conditions.CritereServices;
        CritereProfile = conditions.CritereProfile;

        // Seconds for several sites of a large company: the wait pointer shows and the windows
        // stay drawn, at each step of the computation and as its query runs.
        const forms::LongWork attente;
        const CalculDotation::Resultat resultat =
            CalculDotation::Calculer(cn, NbJours, etat.Filtre, [this](int p) {
                AfficherProgression(p);
                forms::KeepWindowsDrawn();
            });
        // The grid is emptied only after the computation succeeds, so an error leaves the earlier
        // result and its state in place.
        PreparerGrille();
        RemplirGrille(resultat.Lignes);
        StockInsuffisant = resultat.StockInsuffisant;
        NbLignesResultat = MSFlexGrid1->Rows() - 1;
        // Recorded only after a complete fill, so a commit concerns the rows on screen.
        dernierCalcul_ = etat;
        // Lines without a period are reported after the grid is filled, as a division-by-zero
        // error carrying CalculDotation's description.
        if (!resultat.LignesSansPeriode.empty())
            FnTundrel::AfficherErreur(
                "GenererDotation",
                vb::Error(vb::ErrDivisionByZero,
                          CalculDotation::DescriptionSansPeriode(resultat.LignesSansPeriode)));
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("GenererDotation", erreur);
    }
    Progression->hide();
}

void FenDotation::RemplirGrille(const std::vector<CalculDotation::Ligne>& lignes)
{
    // The rows are made in one step and only the cells that hold a text get one: a row added
    // at a time, each with its nine cells, costs many times the computation on a large company.
    MSFlexGrid1->setUpdatesEnabled(false);
    // One header row plus one row per line: 120 lines give 121 rows.
    MSFlexGrid1->SetRows(int(lignes.size()) + 1);
    long rang = 0;
    for (const CalculDotation::Ligne& ligne : lignes) {
        ++rang;
        // Each line holds its cells in column order, separated by tabs; cells past the ninth are
        // ignored and empty ones stay blank.
        const QStringList cellules = Q(ligne.Texte).split('\t');
        for (int colonne = 0; colonne < 9 && colonne < cellules.size(); ++colonne)
            if (!cellules[colonne].isEmpty())
                MSFlexGrid1->SetTextMatrix(int(rang), colonne, cellules[colonne]);
        // TOTAL rows get bold text and the fill.
        if (ligne.Total)
            FormaterLigneTotal(rang, ligne.Solde);
    }
    MSFlexGrid1->setUpdatesEnabled(true);
}

void FenDotation::FormaterLigneTotal(long& ligne, double solde)
{
    (void)solde;
    // Formatting applies to the current cell, so each column of the row is made current in turn.
    MSFlexGrid1->SetRow(int(ligne));
    for (int colonne = 0; colonne <= 8; ++colonne) {
        MSFlexGrid1->SetCol(colonne);
        MSFlexGrid1->SetCellFontBold(true);
        MSFlexGrid1->SetCellBackColor(CouleurTotal);
    }
}

void FenDotation::CmdFixerDotation_Click()
{
    constexpr int StyleRefus = forms::vbOKCancel + forms::vbExclamation; // 49
    // The commit writes what the grid shows: a computation of the present choices, with lines.
    if (!dernierCalcul_ || !(EtatActuel() == *dernierCalcul_)) {
        forms::MsgBox("Les critères, la période ou la machine ont changé depuis le dernier calcul: "
                      "veuillez générer le calcul, opération annulée !",
                      StyleRefus, "Erreur !");
        return;
    }
    // A computation with only the header row leaves nothing to commit.
    if (NbLignesResultat < 1) {
        forms::MsgBox("Le calcul n'a donné aucune ligne, opération annulée !", StyleRefus,
                      "Erreur !");
        return;
    }
    // A computation that found too little stock cannot be committed.
    if (StockInsuffisant) {
        forms::MsgBox("Stock insuffisant, opération annulée !", StyleRefus, "Erreur !");
        return;
    }
    const QString question = "Attention cette opération est définitive, vous ne pourrez plus "
                             "l'annuler !\r\n" +
                             QString(35, ' ') + "Etes vous sûr ?";
    if (forms::MsgBox(question, forms::vbYesNo + forms::vbExclamation, "Attention !") ==
        forms::vbYes)
        EnregistrerDotation();
}

void FenDotation::EnregistrerDotation()
{
    Progression->setValue(0);
    Progression->show();
    try {
        // Uses the days and filter of the last computation, which the first check in
        // CmdFixerDotation found equal to the present choices.
        EnregistrementDotation::Enregistrer(cn, dernierCalcul_->NbJours, dernierCalcul_->Filtre,
                                            [this](int p) { AfficherProgression(p); });
        Progression->hide();
        forms::MsgBox("Dotation enregistrée !", forms::vbOKOnly);
    } catch (const vb::Error& erreur) {
        // Nothing was written: the commit rolled back.
        Progression->hide();
        FnTundrel::AfficherErreur("EnregistrerDotation", erreur);
    }
}

// Exports the allocation to the workbook.
void FenDotation::Command1_Click()
{
    ExporterExcel();
}

void FenDotation::ExporterExcel()
{
    try {
        // Seconds on a large company: the wait pointer shows and the windows stay drawn.
        std::optional<forms::LongWork> attente(std::in_place);
        const std::string dossier = Global::ProgramFolder();
        // The template DotationMO.xlsx in the program folder gives the layout; the grid goes into
        // its sheet Feuil1.
        const auto classeur = workbook::Workbook::Open(dossier + "/DotationMO.xlsx");
        workbook::Worksheet& feuille = classeur->Worksheets("Feuil1");
        for (int i = 1; i <= NbLignesResultat; ++i) {
            forms::KeepWindowsDrawn();
            // Grid row i goes to sheet row i + 4, and grid columns 0 to 8 go to A to I: cell (3,
            // 4) becomes E7.
            const std::string ligne = std::to_string(i + 4);
            for (int j = 0; j <= 8; ++j) {
                const std::string cellule = char('A' + j) + ligne;
                const std::string texte = MSFlexGrid1->TextMatrix(i, j).toStdString();
                feuille.SetValue(cellule, texte);
                feuille.SetFontSize(cellule, 8);
                // A cell holding TOTAL makes columns C to K of its sheet row bold, with the fill.
                if (texte.find("TOTAL") == std::string::npos)
                    continue;
                for (char colonne = 'C'; colonne <= 'K'; ++colonne) {
                    feuille.SetFontBold(colonne + ligne, true);
                    feuille.SetInteriorColor(colonne + ligne, CouleurTotal);
                }
            }
        }
        const std::string resultat = dossier + "/Dotation.xlsx";
        // Saved under another name in the program folder, so the template itself is not written.
        classeur->SaveAs(resultat);
        // The wait pointer ends before the workbook is opened.
        attente.reset();
        // The workbook is left open for the user, in the desktop's program for it; without one,
        // the user is told where to find it.
        const bool ouvert = OuvrirClasseur ? OuvrirClasseur(resultat) : win::ShellOpen(resultat);
        if (!ouvert)
            forms::MsgBox(
                Q("Aucun programme n'a pu ouvrir le classeur. Il est enregistré sous :\r\n" +
                  resultat),
                forms::vbOKOnly + forms::vbInformation, "Dotation");
    } catch (const vb::Error& erreur) {
        // Any error is shown with its number and description; no file is opened.
        forms::MsgBox(Q(std::to_string(erreur.Number()) + " " + erreur.Description()),
                      forms::vbOKOnly);
    }
}
