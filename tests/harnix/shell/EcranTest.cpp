// Every main window of the program on a real X screen (Xvfb, no window manager) the size of
// 1024 x 768 in Qt's units: 1024 x 768 at scale 1, 1536 x 1152 at QT_SCALE_FACTOR=1.5, 2048 x 1536
// at 2 (one ctest entry each). A 40-pixel task bar at the foot of the screen is declared to the
// desktop as its work area, as a desktop's panel does. Each window must lie whole inside that
// area, frame included, at a non-negative position, with its controls inside it; the site names
// of the demonstration and generated folders show whole in the register and the planner, and
// the global refill sheet's texts whole, in one size for each column.
//
// With HARNIX_CAPTURES naming a folder, each window is saved there as a PNG picture.
#include "Fixture.h"

#include "harnix/catalogue/FrmStock.h"
#include "harnix/commun/Global.h"
#include "harnix/distribution/FrmConfigMachine.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "harnix/shell/FrmPrincipal.h"
#include "harnix/staff/FenDotation.h"
#include "harnix/staff/FrmUtilisateur.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Registry.h"
#include "platform/forms/testing/Dialogs.h"
#include "platform/forms/testing/Drive.h"
#include "platform/vb/Convert.h"
#include "platform/win/Screen.h"
#include "platform/win/Twips.h"
#include "tests/harnix/database/GeneratedCompany.h"
#include "tests/harnix/reports/Visionneuse.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace forms::testing;
using shelltest::Programme;

namespace {

constexpr int BarreDesTaches = 40; // in Qt's units

// Declares the screen's work area, the screen less a task bar at its foot, on the X display's
// root window, and waits until Qt's available area follows.
void DeclarerBarreDesTaches()
{
    QScreen* ecran = QGuiApplication::primaryScreen();
    const QRect voulu = ecran->geometry().adjusted(0, 0, 0, -BarreDesTaches);
    if (ecran->availableGeometry() == voulu)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 && x11->connection());
    xcb_connection_t* connexion = x11->connection();
    const xcb_screen_t* racine = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data;
    const char nom[] = "_NET_WORKAREA";
    xcb_intern_atom_reply_t* atome = xcb_intern_atom_reply(
        connexion, xcb_intern_atom(connexion, 0, sizeof nom - 1, nom), nullptr);
    ASSERT_NE(atome, nullptr);
    const double echelle = ecran->devicePixelRatio();
    const uint32_t zone[4] = {
        0, 0, uint32_t(racine->width_in_pixels),
        uint32_t(racine->height_in_pixels - std::lround(BarreDesTaches * echelle))};
    xcb_change_property(connexion, XCB_PROP_MODE_REPLACE, racine->root, atome->atom,
                        XCB_ATOM_CARDINAL, 32, 4, zone);
    xcb_flush(connexion);
    free(atome);
    QElapsedTimer attente;
    attente.start();
    while (ecran->availableGeometry() != voulu && attente.elapsed() < 10000)
        ProcessEvents();
    ASSERT_EQ(ecran->availableGeometry(), voulu);
}

// The area a window must stay inside: the available area, less a 40-pixel task bar where the
// desktop declares none.
QRect Zone(const QWidget& fenetre)
{
    const QScreen* ecran = fenetre.screen();
    QRect zone = ecran->availableGeometry();
    zone.setBottom(std::min(zone.bottom(), ecran->geometry().bottom() - BarreDesTaches));
    return zone;
}

// The controls of a window that lie outside its inner area (a scrolling area's content is its
// own business).
void ControlesDehors(const QWidget& fenetre, const QWidget& parent,
                     std::vector<std::string>& dehors)
{
    for (QWidget* controle : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (controle->isWindow() || !controle->isVisibleTo(&fenetre))
            continue;
        const QRect place(controle->mapTo(&fenetre, QPoint(0, 0)), controle->size());
        if (!fenetre.rect().contains(place))
            dehors.push_back(controle->objectName().toStdString() + " " +
                             std::to_string(place.right()) + "," + std::to_string(place.bottom()));
        if (!qobject_cast<QAbstractScrollArea*>(controle))
            ControlesDehors(fenetre, *controle, dehors);
    }
}

void Capturer(QWidget& fenetre)
{
    const QByteArray dossier = qgetenv("HARNIX_CAPTURES");
    if (dossier.isEmpty())
        return;
    const QScreen* ecran = fenetre.screen();
    const QString nom =
        QString("%1/%2-%3x%4.png")
            .arg(QString::fromLocal8Bit(dossier), fenetre.objectName())
            .arg(std::lround(ecran->geometry().width() * ecran->devicePixelRatio()))
            .arg(std::lround(ecran->geometry().height() * ecran->devicePixelRatio()));
    QDir().mkpath(QString::fromLocal8Bit(dossier));
    EXPECT_TRUE(fenetre.grab().save(nom)) << nom.toStdString();
}

// The window lies whole inside the area, frame included (a maximised window fits by itself),
// never at a negative position, and its controls inside its inner area.
void Entiere(QWidget& fenetre)
{
    const std::string nom = fenetre.objectName().toStdString();
    ProcessEvents();
    const QRect cadre = fenetre.frameGeometry();
    EXPECT_GE(cadre.x(), 0) << nom;
    EXPECT_GE(cadre.y(), 0) << nom;
    if (!fenetre.isMaximized()) {
        const QRect zone = Zone(fenetre);
        EXPECT_TRUE(zone.contains(cadre))
            << nom << ": " << cadre.x() << "," << cadre.y() << " " << cadre.width() << "x"
            << cadre.height() << " outside " << zone.width() << "x" << zone.height();
    }
    Capturer(fenetre);
    std::vector<std::string> dehors;
    ControlesDehors(fenetre, fenetre, dehors);
    for (const std::string& controle : dehors)
        ADD_FAILURE() << nom << ": " << controle << " lies outside " << fenetre.width() << "x"
                      << fenetre.height();
}

// A name shows whole in a grid's column: its text and the cell's margins.
bool EntierDansLaColonne(forms::DataGrid& grille, int colonne, const QString& nom)
{
    const int marge = 2 * (grille.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    return grille.fontMetrics().horizontalAdvance(nom) + marge <=
           win::TwipsToPixels(grille.Columns(colonne).Width());
}

// A name shows whole in a list's box: chosen, its first letter shows and so does its end.
bool EntierDansLaBoite(QComboBox& boite, const QString& nom)
{
    boite.setEditText(nom);
    const QLineEdit& texte = *boite.lineEdit();
    // The box's text margins (2 pixels each side) and the cursor.
    return texte.fontMetrics().horizontalAdvance(nom) + 5 <= texte.width();
}

std::vector<QString> NomsDesSites()
{
    ado::Connection cn;
    cn.Open(Global::ChaineConnexion);
    ado::Recordset rs;
    rs.Open("SELECT NomSite FROM Sites ORDER BY NoSite", cn);
    std::vector<QString> noms;
    for (; !rs.Eof(); rs.MoveNext())
        noms.push_back(QString::fromStdString(vb::CStr(rs["NomSite"].Value())));
    return noms;
}

// Replaces the demonstration's zad.MDB by a generated company's, with a site for each town of
// the generator.
void Generer(const Programme& programme)
{
    forms::UnloadAll();
    ProcessEvents();
    QFile::remove(QString::fromStdString(programme.Fichier("zad.MDB")));
    database::data::Volumes volumes = database::testing::SmallCompany();
    volumes.sites = 3 + 30;
    database::testing::CreateGenerated(programme.Fichier("zad.MDB"), volumes);
}

class Ecran : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the windows are measured on an X display (QT_QPA_PLATFORM=xcb)";
        // The screen the program measures for its warning is the display's own.
        win::ClearScreenSizeOverride();
        DeclarerBarreDesTaches();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        win::SetScreenSizeOverride(1280, 1024);
    }

    FrmPrincipal& Principale()
    {
        programme.AjouterProcedure("EtatCA", "ancien texte");
        programme.Parametres();
        FrmPrincipal& f = forms::form<FrmPrincipal>();
        f.Show();
        return f;
    }

    // Runs the check with the main window loaded on the demonstration folder, then on a
    // generated one.
    void SurLesDeuxDossiers(const std::function<void()>& verifier)
    {
        for (bool genere : {false, true}) {
            SCOPED_TRACE(genere ? "generated" : "demonstration");
            if (genere)
                Generer(programme);
            Principale();
            verifier();
        }
    }

    Programme programme;
};

TEST_F(Ecran, TheScreenIs1024By768InQtsUnits)
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    EXPECT_EQ(ecran->geometry().size(), QSize(1024, 768));
    EXPECT_EQ(ecran->availableGeometry(), QRect(0, 0, 1024, 728));
    // The warning reads the display's real width, 1024 or more on each of the screens.
    EXPECT_GE(win::ScreenWidthPixels(), 1024);
    EXPECT_EQ(win::ScreenWidthPixels(), std::lround(1024 * ecran->devicePixelRatio()));
}

TEST_F(Ecran, EveryMainWindowLiesWholeInsideTheAvailableArea)
{
    FrmPrincipal& f = Principale();
    EXPECT_TRUE(Script().Boxes().empty()) << "no warning on a screen 1024 pixels wide";
    Entiere(f);

    const char* modales[] = {
        "CmdMouvementStock", "CmdFournissueur", "CmdFamilles", "CmdTailles",  "CmdProfile",
        "CmdSites",          "CmdBadgeMainten", "CmdDotation", "CmdComptoir", "CmdVente",
        "CmdMachines",       "CmdReport",       "CmdApropos"};
    for (const char* bouton : modales) {
        bool vue = false;
        OnNextModal([&](forms::Form& fenetre) {
            Entiere(fenetre);
            vue = true;
            fenetre.Hide();
        });
        Click(f, bouton);
        EXPECT_TRUE(vue) << bouton;
    }
    Click(f, "CmdStock");
    Click(f, "CmdEmplacement");
    forms::Form* ouvertes[] = {&forms::form<FrmStock>(), &forms::form<FrmUtilisateur>()};
    for (forms::Form* fenetre : ouvertes) {
        ASSERT_TRUE(fenetre->isVisible()) << fenetre->objectName().toStdString();
        Entiere(*fenetre);
        fenetre->Hide();
    }
    // The report viewer takes the main window's size.
    FenVeltrixRep& visionneuse = forms::form<FenVeltrixRep>();
    visionneuse.Show();
    Entiere(visionneuse);
}

// The site names of the demonstration folder and of a generated one, whole in the register's
// site box and in the planner's site and criteria lists.
TEST_F(Ecran, SiteNamesShowWhole)
{
    SurLesDeuxDossiers([] {
        const std::vector<QString> noms = NomsDesSites();
        ASSERT_GE(noms.size(), 3u);

        FrmUtilisateur& registre = forms::form<FrmUtilisateur>();
        registre.Show();
        ASSERT_EQ(registre.Combo1->count(), int(noms.size()));
        for (int i = 0; i < registre.Combo1->count(); ++i)
            EXPECT_TRUE(EntierDansLaBoite(*registre.Combo1, registre.Combo1->itemText(i)))
                << registre.Combo1->itemText(i).toStdString();

        FenDotation& plan = forms::form<FenDotation>();
        for (const QString& nom : noms) {
            EXPECT_TRUE(EntierDansLaColonne(*plan.DataGrid1, 0, nom)) << nom.toStdString();
            EXPECT_TRUE(EntierDansLaColonne(*plan.DataGrid3, 0, nom)) << nom.toStdString();
        }
    });
}

// The global refill sheet of the demonstration and generated folders: every text whole, one font
// size for each column.
TEST_F(Ecran, RefillSheetShowsItsTextsWholeInOneSizeAColumn)
{
    SurLesDeuxDossiers([this] {
        Global::CheminRapports = HARNIX_ASSETS_DIR "/RPT SQL/";
        FrmConfigMachine& machines = forms::form<FrmConfigMachine>();
        machines.Show();
        int pages = 0;
        const QString pdf = QString::fromStdString(programme.Fichier("fiche.pdf"));
        ASSERT_TRUE(reports::testing::ImprimerVue(
            [&] { machines.Command3->click(); }, pdf,
            [&](FenVeltrixRep& vue) {
                const report::Layout& feuille = vue.Rapport()->Pages();
                const double marge = 12 * 10;
                std::map<double, std::set<double>> taillesParColonne;
                for (pages = 0; pages < feuille.PageCount(); ++pages) {
                    for (const report::Item& item : feuille.PageAt(pages).items) {
                        if (item.kind != report::Item::Text)
                            continue;
                        EXPECT_FALSE(item.text.contains(QChar(0x2026))) << item.text.toStdString();
                        if (item.rect.left() > marge)
                            taillesParColonne[item.rect.left()].insert(item.size);
                    }
                }
                for (const auto& [gauche, tailles] : taillesParColonne)
                    EXPECT_EQ(tailles.size(), 1u) << "column at " << gauche;
            }));
        EXPECT_GE(pages, 1);
    });
}

} // namespace
