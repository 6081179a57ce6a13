/*
 * Shows stock articles two ways: a grid on the StockGlobal recordset through data1, and an
 * editable card on the ArticleEnStock recordset through data2. After each grid move, SuivreGrille
 * puts the card on the grid's article. The constructor and CreerFiche build every widget from the
 * tables below. Form_Load then opens one connection and a recordset for each rs slot, and binds
 * data1 to data6 to them. The search box finds grid rows by the mode the option buttons choose, or
 * by bar code. Refused card saves go through SignalerConflitFiche, which repositions both views.
 * MontrerPourChoix turns the window into a modal picker that hands the grid's row to the machine
 * or quota window.
 */
#include "harnix/catalogue/FrmStock.h"

#include "harnix/catalogue/ArticleKeys.h"
#include "harnix/commun/ChoixArticleMachine.h"
#include "harnix/commun/ChoixArticleQuota.h"
#include "harnix/commun/ConflitPoste.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "harnix/magasin/ArticleCodes.h"
#include "harnix/magasin/ArticlePrices.h"
#include "harnix/magasin/AttributionCodes.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Keys.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"

#include <QFocusEvent>

#include <algorithm>

namespace {

// The grid's columns: header and field.
struct Colonne
{
    // Header text in UTF-8, converted with QString::fromUtf8 when the column is added.
    const char* entete;
    // Field of the grid's recordset the column shows; DBGrid2_HeadClick also sorts on it for
    // columns 5 to 11.
    const char* champ;
    int largeur;
};
// Widths in twips: with headers on two lines every column shows whole in the grid.
constexpr Colonne Colonnes[] = {
    {"Réference", "Reference", 1050},
    {"Ref. Fournisseur", "RefFournisseur", 1200},
    {"Désignation", "Designation", 3500},
    {"Taille", "Taille", 650},
    {"Code Article", "CodeArticle", 800},
    {"Famille", "NomFamille", 2200},
    {"Prix achat Unitaire", "PrixAchatUnit", 1000},
    {"Valeur stock", "ValeurStock", 850},
    {"Qté en réserve", "QteEnStock", 850},
    {"Qté en machine", "QteEnMachine", 900},
    {"Qté Global", "QteGlobal", 750},
    {"Stock Alarm", "StockAlert", 750},
};

// Money values (prices, stock value) show with two decimals wherever they show.
constexpr const char* FormatMonnaie = "0.00";
// Positions in Colonnes: 6 is the unit purchase price and 7 the stock value.
constexpr int ColonnesMonnaie[] = {6, 7};
// Text2 indices of the price boxes: 2 the sale price, 7 the unit purchase price and 9 the pack
// purchase price.
constexpr int BoitesMonnaie[] = {2, 7, 9};

// The card's boxes: index, source (1 data1, 2 data2, 0 none), field, label, read-only.
struct Boite
{
    // Key under which the box is added to Text2; Text2_KeyPress and Text2_LostFocus receive it to
    // know which box is concerned.
    int index;
    // Source 1 binds to the grid's recordset, so those boxes only mirror StockGlobal; every
    // source-1 entry here is locked.
    int source;
    const char* champ;
    const char* libelle;
    // Passed to SetLocked: a locked box shows its field but takes no edit.
    bool lecture;
};
// Entry 3 has source 0, so it is bound to no field and holds only what is typed into it.
constexpr Boite Boites[] = {
    {0, 2, "Reference", "Réference:", true},
    {1, 2, "Designation", "Désignation:", false},
    {2, 2, "Prix", "Prix de vente TTC:", false},
    {3, 0, "", "Nb de pack:", false},
    {4, 2, "QteParPaket", "Nb Unit./Pack:", false},
    {5, 2, "StockAlert", "Stock alerte:", false},
    {6, 1, "NomContact", "Contact:", true},
    {7, 2, "PrixAchatUnit", "Prix achat/Unit. HT:", false},
    {8, 1, "CodeFournisseur", "Code:", true},
    {9, 2, "PrixAchatGlobal", "Prix achat/Pack. HT:", false},
    {10, 1, "Adresse", "Adresse:", true},
    {11, 1, "CodePostal", "Code postal:", true},
    {12, 1, "Ville", "Ville:", true},
    {13, 1, "Tel", "Tel:", true},
    {14, 1, "Fax", "Fax:", true},
    {15, 2, "Norme", "Norme:", false},
    {16, 2, "RefFournisseur", "Réf. fournisseur:", false},
    {17, 2, "Marque", "Marque:", false},
    {18, 2, "DelaiLivraison", "Délais Livraison:", false},
};

// Where each box of the card lies (left, top, width in twips, inside its frame).
struct Place
{
    // Refers to a Boite by its index, not by its position in Boites.
    int index;
    int gauche;
    int haut;
    int largeur;
};
// First column: the article; SSFrame1: the supplier; Text2(3) sits in the receipt area.
constexpr Place PlacesArticle[] = {
    {0, 2050, 300, 1200},   {1, 2050, 700, 4200},  {16, 2050, 1100, 2200}, {17, 2050, 1500, 2200},
    {15, 2050, 1900, 2200}, {2, 2050, 4700, 1200}, {7, 2050, 5100, 1200},  {9, 2050, 5500, 1200},
    {4, 2050, 5900, 1200},  {5, 2050, 6300, 1200}, {18, 2050, 6700, 1200},
};
// Wide enough for a company name and an address line as the supplier window keeps them.
constexpr Place PlacesFournisseur[] = {
    {8, 1400, 700, 1500},   {6, 1400, 1100, 4200},  {10, 1400, 1500, 4200}, {11, 1400, 1900, 1000},
    {12, 1400, 2300, 4200}, {13, 1400, 2700, 1500}, {14, 1400, 3100, 1500},
};

// Indexed by the value ModeDesOptions returns (stored in ModeRecherche), so each search mode's
// value must stay a valid position here.
constexpr const char* ChampsTri[] = {"", "Reference", "Designation", "CodeArticle",
                                     "RefFournisseur"};

// Builds the numeric part of a Find criterion from typed text: the text goes through
// ConvertNullNum, then back to a string.
std::string Nombre(const vb::Variant& valeur)
{
    return vb::CStr(FonctionUtilitaires::ConvertNullNum(valeur));
}

// A box keeps its edit while another window (a message box, a combo's list) takes the focus.
bool FocusVersUneAutreFenetre(const QEvent& event)
{
    // The cast holds because eventFilter calls this only for QEvent::FocusOut, whose events are
    // QFocusEvent.
    const Qt::FocusReason raison = static_cast<const QFocusEvent&>(event).reason();
    // Only these two reasons keep the edit; a Tab, a click on another box or any other reason
    // counts as leaving the box.
    return raison == Qt::ActiveWindowFocusReason || raison == Qt::PopupFocusReason;
}

// Creates a caption label owned by its Qt parent; the pointer may be dropped by callers.
forms::Label* Libelle(const QString& texte, QWidget* parent, int gauche, int haut, int largeur)
{
    auto* label = new forms::Label({}, texte, parent);
    // Moved down 40 twips and 285 high so its text lines up with a 330-twip box placed at the same
    // top.
    forms::MoveTwips(*label, gauche, haut + 40, largeur, 285);
    return label;
}

} // namespace

// Builds every widget and only then connects the signals, so no handler runs while the form is
// half built.
FrmStock::FrmStock()
{
    setObjectName("FrmStock");
    SetCaption("Articles en stock");
    // A row under the buttons holds the stock-alert controls. As wide as a 1024-pixel screen,
    // frame included; the grid and the card leave room for the frame on the right.
    forms::Form::Move(0, 0, 15360, 10800);

    data1 = new forms::DataControl("data1", this);
    data2 = new forms::DataControl("data2", this);
    data3 = new forms::DataControl("data3", this);
    data4 = new forms::DataControl("data4", this);
    data5 = new forms::DataControl("data5", this);
    data6 = new forms::DataControl("data6", this);
    // These four only feed the combos' lists and are never shown for navigation: data3 the
    // families, data4 the suppliers, data5 the article codes, data6 the sizes.
    for (forms::DataControl* d : {data3, data4, data5, data6})
        d->hide();

    FrameOptData2 = new forms::Frame("FrameOptData2", {}, this);
    SSOptionRef = new forms::OptionButton("SSOptionRef", "Par Réference", FrameOptData2);
    SSOptionRefFour =
        new forms::OptionButton("SSOptionRefFour", "Par Ref. Fournisseur", FrameOptData2);
    SSOptionDesi = new forms::OptionButton("SSOptionDesi", "Par désignation", FrameOptData2);
    SSOptionCodArticle =
        new forms::OptionButton("SSOptionCodArticle", "Par code article", FrameOptData2);
    forms::MoveTwips(*FrameOptData2, 120, 60, 7800, 600);
    forms::MoveTwips(*SSOptionRef, 120, 200, 1700, 300);
    forms::MoveTwips(*SSOptionRefFour, 1900, 200, 2100, 300);
    forms::MoveTwips(*SSOptionDesi, 4100, 200, 1800, 300);
    forms::MoveTwips(*SSOptionCodArticle, 6000, 200, 1700, 300);
    // Set before its Click is connected below, so this first choice triggers no search setup.
    SSOptionRef->SetValue(true);

    Libelle("Rechercher:", this, 8100, 240, 1100);
    TextCherche = new QLineEdit(this);
    TextCherche->setObjectName("TextCherche");
    forms::MoveTwips(*TextCherche, 9200, 240, 2600, 330);

    SSPanel1 = new forms::Panel("SSPanel1", {}, this);
    OptionTableau = new forms::OptionButton("OptionTableau", "Tableau", SSPanel1);
    OptionFiche = new forms::OptionButton("OptionFiche", "Fiche", SSPanel1);
    forms::MoveTwips(*SSPanel1, 12000, 120, 2200, 480);
    forms::MoveTwips(*OptionTableau, 100, 90, 1000, 300);
    forms::MoveTwips(*OptionFiche, 1150, 90, 950, 300);
    // The window starts on the grid; the card frame is hidden until OptionFiche is chosen.
    OptionTableau->SetValue(true);

    DBGrid2 = new forms::DataGrid("DBGrid2", this);
    DBGrid2->SetCaption("Article en stock");
    // Two header lines let the long headers wrap inside the fixed widths above.
    DBGrid2->SetHeadLines(2);
    for (const Colonne& c : Colonnes)
        DBGrid2->AddColumn(QString::fromUtf8(c.entete), c.champ, c.largeur);
    // Money shows with two decimals, as the card's price boxes show it.
    for (int c : ColonnesMonnaie)
        DBGrid2->Columns(c).SetNumberFormat(FormatMonnaie);
    // Moving in the grid moves rs[Grille] and raises data1's MoveComplete, which makes the card
    // follow.
    DBGrid2->SetDataSource(data1);
    // The empty last row leads to DBGrid2_OnAddNew, which turns this off again.
    DBGrid2->SetAllowAddNew(true);
    // Same rectangle as FrameFicheProduit, so the card covers the grid exactly when shown.
    forms::MoveTwips(*DBGrid2, 120, 780, 15000, 8200);
    forms::MoveTwips(*data1, 120, 9060, 5000, 330);

    // CreerFiche must run before the connections below and before Form_Load, which use Text2, the
    // combos and Label2.
    CreerFiche();
    CreerEntreeStock();

    CmdAjout = new forms::CommandButton("CmdAjout", "Ajout article", this);
    CmdSelectioner = new forms::CommandButton("CmdSelectioner", "Séléctionner", this);
    CmdClose = new forms::CommandButton("CmdClose", "Fermer", this);
    forms::MoveTwips(*CmdAjout, 9000, 9060, 1800, 420);
    forms::MoveTwips(*CmdSelectioner, 11000, 9060, 1800, 420);
    forms::MoveTwips(*CmdClose, 13300, 9060, 1800, 420);
    // The stock list opens without the picker button. MontrerPourChoix shows it, and
    // CmdClose_Click and DBGrid2_DblClick test whether it is shown to know they are in picker
    // mode.
    CmdSelectioner->hide();
    CreerZoneImage();
    CreerZoneAlertes();
    CreerMenuCatalogue();

    connect(data1, &forms::DataControl::MoveComplete, this, [this] { data1_MoveComplete(); });
    connect(data2, &forms::DataControl::MoveComplete, this, [this] { data2_MoveComplete(); });
    for (forms::OptionButton* option :
         {SSOptionRef, SSOptionRefFour, SSOptionDesi, SSOptionCodArticle})
        connect(option, &forms::OptionButton::Click, this, [this] { AppliquerModeRecherche(); });
    connect(OptionTableau, &forms::OptionButton::Click, this, [this] { OptionTableau_Click(); });
    connect(OptionFiche, &forms::OptionButton::Click, this, [this] { OptionFiche_Click(); });
    connect(DBGrid2, &forms::DataGrid::HeadClick, this,
            [this](int col) { DBGrid2_HeadClick(col); });
    connect(DBGrid2, &forms::DataGrid::DblClick, this, [this] { DBGrid2_DblClick(); });
    connect(DBGrid2, &forms::DataGrid::OnAddNew, this, [this] { DBGrid2_OnAddNew(); });
    connect(TextCherche, &QLineEdit::textChanged, this, [this] { TextCherche_Change(); });
    forms::OnKeyPress(TextCherche, [this](int& k) { TextCherche_KeyPress(k); });
    // The filter sends a mouse press here to TextCherche_Click, which clears the search and puts
    // back the grid.
    TextCherche->installEventFilter(this);
    // Keys typed in the grid are limited to digits; Form_Load also locks columns 0 to 7.
    forms::AcceptOnly(DBGrid2, "0123456789");
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(CmdAjout, &QPushButton::clicked, this, [this] { CmdAjout_Click(); });
    connect(CmdSelectioner, &QPushButton::clicked, this, [this] { CmdSelectioner_Click(); });
}

// Builds the card from the Boites and Places tables. It moves the supplier boxes into SSFrame1,
// binds the family, size and supplier combos to the card's row, adds the bound labels, and builds
// Frame1, the hidden panel that creates article codes.
void FrmStock::CreerFiche()
{
    FrameFicheProduit = new forms::Frame("FrameFicheProduit", "Fiche produit:", this);
    forms::MoveTwips(*FrameFicheProduit, 120, 780, 15000, 8200);
    // The card covers the grid.
    FrameFicheProduit->setAutoFillBackground(true);
    FrameFicheProduit->hide();
    QWidget* fiche = FrameFicheProduit;

    SSFrame1 = new forms::Frame("SSFrame1", "Fournisseur", fiche);
    forms::MoveTwips(*SSFrame1, 6550, 240, 5800, 3600);

    for (const Boite& b : Boites) {
        // Add returns the new box by reference, so it is set up in place under its index.
        auto& boite = Text2.Add(b.index, new forms::BoundText({}, fiche));
        boite.SetLocked(b.lecture);
        // Source 1 binds to data1 (grid), source 2 to data2 (card); source 0 stays unbound.
        if (b.source != 0)
            boite.Bind(b.source == 1 ? data1 : data2, b.champ);
        if (std::find(std::begin(BoitesMonnaie), std::end(BoitesMonnaie), b.index) !=
            std::end(BoitesMonnaie))
            boite.SetDataFormat(FormatMonnaie);
        // The index is captured by value so each box's handler knows which box raised the key.
        forms::OnKeyPress(&boite, [this, i = b.index](int& k) { Text2_KeyPress(i, k); });
        // Lets eventFilter see this box's FocusOut and run Text2_LostFocus for it.
        boite.installEventFilter(this);
    }
    // Linear lookup of a box's caption; an index missing from Boites gets an empty caption.
    auto libelleDe = [](int index) {
        for (const Boite& b : Boites)
            if (b.index == index)
                return QString::fromUtf8(b.libelle);
        return QString();
    };
    for (const Place& p : PlacesArticle) {
        // Coordinates are relative to the card frame; every caption label starts at 120 twips,
        // 1900 wide.
        forms::MoveTwips(Text2(p.index), p.gauche, p.haut, p.largeur, 330);
        Libelle(libelleDe(p.index), fiche, 120, p.haut, 1900);
    }
    for (const Place& p : PlacesFournisseur) {
        // After reparenting, the Place coordinates are relative to SSFrame1, not to the card.
        Text2(p.index).setParent(SSFrame1);
        forms::MoveTwips(Text2(p.index), p.gauche, p.haut, p.largeur, 330);
        Libelle(libelleDe(p.index), SSFrame1, 120, p.haut, 1250);
    }

    // Lists data4's Societe values and stores the chosen row's No into the card's NoFournisseur;
    // dbcDropdownList allows only values from the list.
    DBCombo2 = new forms::DataCombo("DBCombo2", forms::DataCombo::dbcDropdownList, SSFrame1);
    DBCombo2->SetRowSource(data4);
    DBCombo2->SetListField("Societe");
    DBCombo2->SetBoundColumn("No");
    DBCombo2->Bind(data2, "NoFournisseur");
    forms::MoveTwips(*DBCombo2, 1400, 300, 4200, 330);
    Libelle("Société:", SSFrame1, 120, 300, 1250);

    // Lists data3's family names and stores NoFamille into the card's Famille; DBCombo1_Click then
    // clears the size and refilters data6.
    DBCombo1 = new forms::DataCombo("DBCombo1", forms::DataCombo::dbcDropdownList, fiche);
    DBCombo1->SetRowSource(data3);
    DBCombo1->SetListField("NomFamille");
    DBCombo1->SetBoundColumn("NoFamille");
    DBCombo1->Bind(data2, "Famille");
    // Lists only data6's sizes, which data2_MoveComplete and DBCombo1_Click filter to the card's
    // family.
    DataCombo3 = new forms::DataCombo("DataCombo3", forms::DataCombo::dbcDropdownList, fiche);
    DataCombo3->SetRowSource(data6);
    DataCombo3->SetListField("Taille");
    DataCombo3->SetBoundColumn("NoTaille");
    DataCombo3->Bind(data2, "Taille");
    // Not bound to the card: AfficherCodeArticle sets its text, and a pick goes through
    // DBCombo3_Click, which assigns or swaps the code through CodesArticles.
    DBCombo3 = new forms::DataCombo("DBCombo3", forms::DataCombo::dbcDropdownCombo, fiche);
    DBCombo3->SetRowSource(data5);
    DBCombo3->SetListField("CodeArticle");
    // When ticked, DBCombo3_Click swaps codes between articles instead of assigning a free one.
    Check1 = new forms::CheckBox("Check1", "Intervertir", fiche);
    Command2 = new forms::CommandButton("Command2", "Créer des Codes Articles", fiche);
    // Wide enough for a family name such as PROTECTION AUDITIVE.
    forms::MoveTwips(*DBCombo1, 2050, 2300, 3000, 330);
    Libelle("Famille:", fiche, 120, 2300, 1750);
    forms::MoveTwips(*DataCombo3, 2050, 2700, 1200, 330);
    Libelle("Taille:", fiche, 120, 2700, 1750);
    forms::MoveTwips(*DBCombo3, 2050, 3100, 1200, 330);
    Libelle("Code Article:", fiche, 120, 3100, 1750);
    forms::MoveTwips(*Check1, 3350, 3100, 1300, 330);
    forms::MoveTwips(*Command2, 2050, 3500, 2600, 375);

    CmdCodeBar = new forms::CommandButton("CmdCodeBar", "Code à Bar", fiche);
    forms::MoveTwips(*CmdCodeBar, 4750, 3500, 1500, 375);

    auto etiquette = [&](int index, forms::DataControl* source, const char* champ,
                         const char* libelle, int gauche, int haut) {
        // Label2 stores the base type; the cast is valid because the label was just created as a
        // BoundLabel.
        auto& label = Label2.Add(index, new forms::BoundLabel({}, fiche));
        auto& lie = static_cast<forms::BoundLabel&>(label);
        lie.Bind(source, champ);
        if (index == LabelDateCreation || index == LabelDateModif)
            lie.SetDataFormat("Short Date");
        // The value sits 1750 twips right of its caption, which is placed at gauche.
        forms::MoveTwips(label, gauche + 1750, haut + 40, 2000, 285);
        Libelle(QString::fromUtf8(libelle), fiche, gauche, haut, 1700);
    };
    etiquette(LabelDateCreation, data2, "DateCreation", "Date création:", 120, 7100);
    etiquette(LabelDateModif, data2, "DateDernierMouvement", "Date modif:", 120, 7450);
    etiquette(LabelCodeBar, data2, "CodeBar", "Code EAN:", 120, 3950);
    etiquette(LabelQteEnStock, data1, "QteEnStock", "Qté en réserve:", 3400, 5100);
    etiquette(LabelQteEnMachine, data1, "QteEnMachine", "Qté en machine:", 3400, 5500);
    etiquette(LabelQteGlobal, data1, "QteGlobal", "Qté Total:", 3400, 5900);
    // A plain, unbound label: AfficherPaquets writes its caption.
    auto& paquets = Label2.Add(LabelPaquets, new forms::Label({}, {}, fiche));
    forms::MoveTwips(paquets, 3350, 6340, 1800, 285);

    Frame1 = new forms::Frame("Frame1", "Création Codes Articles", fiche);
    forms::MoveTwips(*Frame1, 9600, 3950, 3600, 1200);
    new forms::Label("Label3", "De 1 jusqu'a :", Frame1);
    // Label3 is kept in no member, so it is found again by object name to be placed.
    forms::MoveTwips(*Frame1->findChild<forms::Label*>("Label3"), 120, 340, 1300, 285);
    // Starts at 99; Command3_Click puts 99 back after creating codes.
    Text3 = new QLineEdit("99", Frame1);
    Text3->setObjectName("Text3");
    forms::MoveTwips(*Text3, 1450, 300, 900, 330);
    Command3 = new forms::CommandButton("Command3", "OK", Frame1);
    Command4 = new forms::CommandButton("Command4", "Annuler", Frame1);
    forms::MoveTwips(*Command3, 600, 720, 1100, 375);
    forms::MoveTwips(*Command4, 1800, 720, 1100, 375);
    // Shown over the card: what lies under it must not show through.
    Frame1->setAutoFillBackground(true);
    Frame1->hide();
    // Raised above the card's other children, created earlier, so the panel is drawn on top of
    // them.
    Frame1->raise();

    forms::MoveTwips(*data2, 120, 7850, 5000, 330);

    // The highest code can be typed only with digits.
    forms::AcceptOnly(Text3, "0123456789");
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Check1, &forms::CheckBox::Click, this, [this] { Check1_Click(); });
    connect(DBCombo3, &forms::DataCombo::Click, this, [this](int a) { DBCombo3_Click(a); });
    connect(DBCombo1, &forms::DataCombo::Click, this, [this](int a) { DBCombo1_Click(a); });
    connect(DBCombo2, &forms::DataCombo::Click, this, [this](int a) { DBCombo2_Click(a); });
    connect(CmdCodeBar, &QPushButton::clicked, this, [this] { CmdCodeBar_Click(); });
}

// Handles two cases. A mouse press in the search box resets the search. A focus loss from a card
// box, unless another window took the focus, runs the recalculation for that box. The event always
// goes on to the base filter, so normal handling is never swallowed.
bool FrmStock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TextCherche && event->type() == QEvent::MouseButtonPress) {
        TextCherche_Click();
    } else if (event->type() == QEvent::FocusOut && !FocusVersUneAutreFenetre(*event)) {
        // Checks every Boites entry; a watched object matches at most one box.
        for (const Boite& b : Boites)
            if (watched == &Text2(b.index))
                Text2_LostFocus(b.index);
    }
    return forms::Form::eventFilter(watched, event);
}

// Loading, activation, closing.

void FrmStock::Form_Load()
{
    // The form sees keys before its controls, so Form_KeyPress can catch '@' from anywhere.
    SetKeyPreview(true);
    SetCaption("Articles en stock");
    FonctionUtilitaires::CentrerFenetre(*this);
    // Puts the window in its stock-list state before any data is loaded.
    DBGridStockVisible();
    try {
        // Every recordset below shares this one connection.
        cn.Open(Global::ChaineConnexion);
        OuvrirTable("Familles", Familles);
        OuvrirTable("Fournisseur", Fournisseurs);
        OuvrirTable("CodeArticle", CodesArticle);
        OuvrirTable("ArticleEnStock", Fiche);
        // Each data control is bound only after its recordset has been opened into its slot.
        data2->SetRecordset(rs[Fiche]);
        OuvrirTable("StockGlobal", Grille);
        data1->SetRecordset(rs[Grille]);
        data3->SetRecordset(rs[Familles]);
        data4->SetRecordset(rs[Fournisseurs]);
        data5->SetRecordset(rs[CodesArticle]);
        OuvrirTable("Tailles", Tailles);
        data6->SetRecordset(rs[Tailles]);
        // A receipt's comment is saved into its journal row: no more than the column holds.
        ado::Recordset journal;
        journal.SetCursorLocation(ado::adUseClient);
        // WHERE 0 = 1 returns no rows, only the column's definition, which is all LimitToField
        // needs.
        journal.Open("SELECT Commentaire FROM MouvementStock WHERE 0 = 1", cn, ado::adOpenDynamic,
                     ado::adLockReadOnly);
        forms::LimitToField(*Text1, journal.Fields("Commentaire"));
        // The card opens on its first row; this moves it to the grid's current article.
        SuivreGrille();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
    // Columns 0 to 7 (from reference to stock value) are locked and fixed in size; the quantity
    // and alarm columns are left as they are.
    for (int c = 0; c <= 7; ++c) {
        DBGrid2->Columns(c).SetAllowSizing(false);
        DBGrid2->Columns(c).SetLocked(true);
    }
}

// Each slot has its own command, so later code can change one list's command text and requery only
// that slot.
void FrmStock::OuvrirTable(const std::string& texte, Jeu slot)
{
    rs[slot].OpenClient(cmd[slot], cn, texte, ado::adLockPessimistic);
}

// Requeries every open slot on each activation, so the window shows the rows as the database now
// holds them, then puts the card back on the grid's article.
void FrmStock::Form_Activate()
{
    forms::SetMousePointer(forms::MousePointer::Hourglass);
    SSOptionRef->SetValue(true);
    // On the first activation, a Click raised by the line above finds FenetreActivee still false,
    // so AppliquerModeRecherche does nothing then.
    FenetreActivee = true;
    try {
        // Loops over the slot values from Grille to Tailles; a slot that is not open is skipped.
        for (std::size_t slot = Grille; slot <= Tailles; ++slot)
            if (rs[slot].State() == ado::adStateOpen)
                rs[slot].Requery();
        // The card's requery put it on its first row: back to the grid's article.
        SuivreGrille();
        // The code list was requeried after the card: its text shows the article's code again.
        if (CarteSurUneLigne())
            AfficherCodeArticle();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
    forms::SetMousePointer(forms::MousePointer::Default);
}

// The card's edit is saved first, while the connection is still open. cancel is never set, so
// unloading always goes on, and an error from Close is ignored.
void FrmStock::Form_Unload(int& cancel)
{
    (void)cancel;
    EnregistrerFiche();
    cmd[1].ReleaseConnection();
    vb::ResumeNext span;
    span([&] { cn.Close(); });
}

// Guard used before the card's fields are read or saved: the recordset must be open and on a row,
// not at BOF or EOF.
bool FrmStock::CarteSurUneLigne() const
{
    return rs[Fiche].State() == ado::adStateOpen && !rs[Fiche].Eof() && !rs[Fiche].Bof();
}

// A save that is refused is reported as "Fermer" reports it; the window's unloading or the
// program's end goes on all the same.
void FrmStock::EnregistrerFiche()
{
    try {
        if (CarteSurUneLigne())
            data2->UpdateRecord();
    } catch (const vb::Error& erreur) {
        // A conflict with another workstation is reported by SignalerConflitFiche; any other error
        // is shown under this method's name.
        if (!SignalerConflitFiche(erreur))
            FnTundrel::AfficherErreur("EnregistrerFiche", erreur);
    }
}

// In picker mode the window hides without saving when one of the two calling windows is closed.
// Otherwise the card is saved first, and a refused save keeps the window open. Only after hiding
// does it go back to the stock-list state.
void FrmStock::CmdClose_Click()
{
    // Example: picker shown, only the machine window open: the right side is true, so the window
    // hides at once; with both windows open it goes the saving way.
    if (!CmdSelectioner->isHidden() &&
        (!Global::ConfigMachineOuverte || !Global::FenQuotaOuverte)) {
        Hide();
    } else {
        try {
            if (CarteSurUneLigne())
                data2->UpdateRecord();
        } catch (const vb::Error& erreur) {
            // The window stays open: on the article as the file now holds it, or with the
            // refused edit on the card, to be put right.
            if (!SignalerConflitFiche(erreur))
                FnTundrel::AfficherErreur(erreur.Description(), erreur);
            // Returns before Hide and before DBGridStockVisible, so the window stays exactly as it
            // was.
            return;
        }
        Hide();
    }
    DBGridStockVisible();
}

// Resets the stock-list state: hides the picker button and shows the grid's controls and buttons.
// The card frame is left as it is, and the search mode is read again from the options.
void FrmStock::DBGridStockVisible()
{
    CmdSelectioner->hide();
    // Clearing the text raises TextCherche_Change, which returns at once on empty text.
    TextCherche->clear();
    FrameOptData2->show();
    DBGrid2->show();
    data1->show();
    data2->hide();
    CmdAjout->show();
    SSPanel1->show();
    ModeRecherche = ModeDesOptions();
    // The picture buttons and the article's picture.
    CmdScanner->show();
    CmdChoixImage->show();
    ChargerImage();
    // The stock-alert buttons.
    Command1->show();
    CmdPeriode->show();
    CmdCatalogue->show();
}

// '@' switches the search to bar-code mode until Return is pressed in the search box; the '@'
// itself is swallowed by setting keyAscii to 0.
void FrmStock::Form_KeyPress(int& keyAscii)
{
    if (keyAscii != '@')
        return;
    RechercheCodeBar = true;
    TextCherche->clear();
    TextCherche->setFocus();
    keyAscii = 0;
}

// Grid and card.

void FrmStock::SuivreGrille()
{
    if (rs[Grille].State() != ado::adStateOpen || rs[Fiche].State() != ado::adStateOpen ||
        rs[Grille].RecordCount() == 0 || rs[Fiche].RecordCount() == 0 || rs[Grille].Eof() ||
        rs[Grille].Bof())
        return;
    const vb::Variant reference = rs[Grille]["Reference"].Value();
    if (reference.IsNull())
        return;
    // Example: both on reference 1205: no Find. Grid on 1205, card on 1198: Find
    // "[Reference]=1205" from the first row.
    if (CarteSurUneLigne()) {
        const vb::Variant carte = rs[Fiche]["Reference"].Value();
        if (!carte.IsNull() && vb::CLng(carte) == vb::CLng(reference))
            return;
    }
    // Moving the card can raise a vb::Error when its pending edit is refused; callers catch it.
    rs[Fiche].Find("[Reference]=" + vb::CStr(reference), 0, ado::adSearchForward,
                   ado::adBookmarkFirst);
}

// Returns false when ConflitPoste::Signaler does not handle the error, so the caller reports it.
// On true, it requeries the grid, finds the article again, falls back to the first row when the
// article is gone, and makes the card follow. Each step runs in its own span, so a failure in one
// does not stop the next.
bool FrmStock::SignalerConflitFiche(const vb::Error& erreur)
{
    vb::ResumeNext span;
    vb::Variant reference = vb::Variant::Null();
    // Read before the recordset is handed to Signaler; a failed read leaves it Null, and the Find
    // below is skipped.
    span([&] { reference = rs[Fiche]["Reference"].Value(); });
    if (!ConflitPoste::Signaler(erreur, rs[Fiche], "L'article",
                                "La modification n'a pas été enregistrée."))
        return false;
    // The grid shows the other workstation's change too; the card follows it to the article,
    // or to the first one when the article is gone.
    span([&] {
        rs[Grille].Requery();
        if (!reference.IsNull())
            rs[Grille].Find("[Reference]=" + vb::CStr(reference), 0, ado::adSearchForward,
                            ado::adBookmarkFirst);
        if (rs[Grille].Eof() && rs[Grille].RecordCount() > 0)
            rs[Grille].MoveFirst();
    });
    span([&] { SuivreGrille(); });
    return true;
}

// Shows the grid's position, makes the card follow, then updates the stock alert, the red numbers,
// the packet text and the picture. When the card's pending edit is refused, both views are brought
// back to the card's article instead.
void FrmStock::data1_MoveComplete()
{
    if (rs[Grille].State() != ado::adStateOpen || rs[Grille].RecordCount() == 0)
        return;
    long position = rs[Grille].AbsolutePosition();
    // A negative AbsolutePosition stands for an unknown position, BOF or EOF; the caption then
    // shows 1. Example: third of 120 rows gives "3 / 120".
    if (position < 0)
        position = 1;
    data1->SetCaption(QString::number(position) + " / " +
                      QString::number(rs[Grille].RecordCount()));
    vb::ResumeNext span;
    // The card follows only when its recordset holds more than one row.
    if (rs[Fiche].State() == ado::adStateOpen && rs[Fiche].RecordCount() > 1) {
        try {
            SuivreGrille();
        } catch (const vb::Error& erreur) {
            if (SignalerConflitFiche(erreur))
                return;
            // The card's edit could not be saved, so the card stays on its article: told as a
            // data control tells a refused move, and the grid goes back to that article too.
            forms::MsgBox(QString::fromStdString(erreur.what()), forms::vbExclamation);
            // The Find runs in a span, so a failure leaves the grid where it is instead of raising
            // a second error.
            span([&] {
                rs[Grille].Find("[Reference]=" + vb::CStr(rs[Fiche]["Reference"].Value()), 0,
                                ado::adSearchForward, ado::adBookmarkFirst);
            });
            return;
        }
        span([&] { AfficherAlerteStock(); });
    }
    span([&] { ColorerNombres(); });
    span([&] { AfficherPaquets(); });
    ChargerImage();
}

// Paints red the text of each listed box that holds a negative number. Text that is not numeric
// stays black: "-3" turns red, "abc" does not.
void FrmStock::ColorerNombres()
{
    for (int index : {2, 4, 5, 6, 7, 8, 9}) {
        forms::BoundText& boite = Text2(index);
        const std::string texte = boite.Text().toStdString();
        const bool negatif = vb::IsNumeric(texte) && vb::CDbl(texte) < 0;
        // Black or red on a light base of the box's own, whatever the desktop's style draws
        // boxes with.
        QPalette palette = boite.palette();
        palette.setColor(QPalette::Text, negatif ? Qt::red : Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        boite.setPalette(palette);
    }
}

// Another article on the card: shows its position and its family's sizes.
void FrmStock::data2_MoveComplete()
{
    if (!CarteSurUneLigne())
        return;
    vb::ResumeNext span;
    span([&] {
        long position = rs[Fiche].AbsolutePosition();
        if (position < 0)
            position = 1;
        data2->SetCaption(QString::number(position) + " / " +
                          QString::number(rs[Fiche].RecordCount()));
    });
    span([&] {
        const vb::Variant famille = rs[Fiche]["Famille"].Value();
        if (rs[Tailles].State() == ado::adStateOpen && !famille.IsNull()) {
            // Narrows the size list to the article's family, ordered by Ordre, by changing the
            // command and requerying it.
            cmd[6].SetCommandText("Tailles where NoFamille=" + vb::CStr(famille) +
                                  " order by Ordre");
            rs[Tailles].Requery();
        }
    });
    // Only codes with no article (Reference Is Null) are offered, as free codes to assign.
    span([&] { ListerCodes("CodeArticle where (Reference Is Null)"); });
    span([&] { AfficherCodeArticle(); });
}

// The combo takes a pick only while the article has no code; with a code it is disabled and shows
// the code. Callers make sure the card is on a row.
void FrmStock::AfficherCodeArticle()
{
    const vb::Variant code = rs[Fiche]["CodeArticle"].Value();
    DBCombo3->setEnabled(code.IsNull());
    DBCombo3->SetText(code.IsNull() ? QString() : QString::fromStdString(vb::CStr(code)));
}

// Refilters the code list by changing its command text and requerying it; nothing happens when
// that recordset is not open.
void FrmStock::ListerCodes(const std::string& commande)
{
    if (rs[CodesArticle].State() != ado::adStateOpen)
        return;
    cmd[5].SetCommandText(commande);
    // Emptied first: the combo must not look its old text up among the new entries.
    DBCombo3->SetText({});
    rs[CodesArticle].Requery();
}

void FrmStock::OptionFiche_Click()
{
    FrameFicheProduit->show();
    FrameFicheProduit->raise();
}

// Hides the card and requeries the grid so it shows what the card saved, keeping the grid on the
// same row through a bookmark when it was on one.
void FrmStock::OptionTableau_Click()
{
    FrameFicheProduit->hide();
    // RecordCount is -1 when the recordset cannot count its rows; only then is the requery
    // skipped.
    if (rs[Grille].State() != ado::adStateOpen || rs[Grille].RecordCount() < 0)
        return;
    try {
        const bool surUneLigne = !rs[Grille].Eof() && !rs[Grille].Bof();
        const ado::Bookmark signet = surUneLigne ? rs[Grille].GetBookmark() : ado::Bookmark();
        rs[Grille].Requery();
        if (surUneLigne)
            rs[Grille].SetBookmark(signet);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// A double click opens the article's card, or picks the article when the window is a picker.
void FrmStock::DBGrid2_DblClick()
{
    if (CmdSelectioner->isHidden())
        OptionFiche->SetValue(true);
    else
        CmdSelectioner_Click();
}

// A key typed in the grid's empty last row: the card's recordset gets a new article numbered
// from the row number the database gives it. The grid offers no new row after that.
void FrmStock::DBGrid2_OnAddNew()
{
    vb::ResumeNext span;
    // AllowAddNew stays off afterwards, so only one article is made this way while the window
    // lives.
    span([&] { DBGrid2->SetAllowAddNew(false); });
    vb::Variant reference = vb::Variant::Null();
    span([&] {
        rs[Fiche].AddNew();
        // No is given when the row is first saved.
        rs[Fiche].Update();
        reference = CodesArticles::ReferenceDeLigne(rs[Fiche]["No"].Value());
        rs[Fiche]["Reference"] = reference;
        try {
            rs[Fiche].Update();
        } catch (const vb::Error&) {
            // A number another article holds: no article is left without a number.
            reference = vb::Variant::Null();
            rs[Fiche].CancelUpdate();
            rs[Fiche].Delete();
            throw;
        }
    });
    // Saved, the grid's own record would be a second article, without a number: the requery
    // drops it (nothing is typed into it yet) and the grid shows the article made here.
    span([&] { rs[Grille].Requery(); });
    span([&] {
        if (!reference.IsNull())
            rs[Grille].Find("[Reference]=" + vb::CStr(reference), 0, ado::adSearchForward,
                            ado::adBookmarkFirst);
    });
}

// Search.

int FrmStock::ModeDesOptions() const
{
    if (SSOptionRef->Value())
        return ModeReference;
    if (SSOptionCodArticle->Value())
        return ModeCodeArticle;
    if (SSOptionRefFour->Value())
        return ModeRefFournisseur;
    return ModeDesignation;
}

// Switches to the grid and clears the search. It then sorts the grid and the card on the chosen
// field and requeries the card, families and suppliers. The card's requery leaves it on its first
// row, so SuivreGrille brings it back to the grid's article. Nothing happens before the first
// activation.
void FrmStock::AppliquerModeRecherche()
{
    if (!FenetreActivee)
        return;
    forms::SetMousePointer(forms::MousePointer::Hourglass);
    OptionTableau->SetValue(true);
    TextCherche->clear();
    TextCherche->setFocus();
    ModeRecherche = ModeDesOptions();
    try {
        // Both recordsets take the same sort, so moving through either goes in the same order.
        rs[Grille].SetSort(ChampsTri[ModeRecherche]);
        rs[Fiche].SetSort(ChampsTri[ModeRecherche]);
        rs[Fiche].Requery();
        DBGrid2->Refresh();
        rs[Familles].Requery();
        rs[Fournisseurs].Requery();
        SuivreGrille();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
    forms::SetMousePointer(forms::MousePointer::Default);
}

// An option already set is applied again directly; otherwise setting it relies on the Click it
// raises to apply the mode.
void FrmStock::ChoisirOption(forms::OptionButton* option)
{
    if (option->Value())
        AppliquerModeRecherche();
    else
        option->SetValue(true);
}

// A column's header chooses the search on that column.
void FrmStock::DBGrid2_HeadClick(int colIndex)
{
    // Headers 0, 1, 2 and 4 choose the matching search mode. Header 3 (size) does nothing. Headers
    // 5 to 11 sort the grid on their field; example: header 9 sorts on QteEnMachine. Any other
    // value is ignored.
    switch (colIndex) {
    case 0:
        ChoisirOption(SSOptionRef);
        return;
    case 1:
        ChoisirOption(SSOptionRefFour);
        return;
    case 2:
        ChoisirOption(SSOptionDesi);
        return;
    case 4:
        ChoisirOption(SSOptionCodArticle);
        return;
    case 3:
        return;
    default:
        break;
    }
    if (colIndex < 5 || colIndex > 11)
        return;
    try {
        rs[Grille].SetSort(Colonnes[colIndex].champ);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// Finds the first row matching the typed text, searching forward from the current row. Typing more
// letters thus keeps the row when it still matches. When nothing matches, the grid goes back to
// the row it was on.
void FrmStock::TextCherche_Change()
{
    const std::string texte = TextCherche->text().toStdString();
    if (texte.empty() || rs[Grille].State() != ado::adStateOpen || rs[Grille].RecordCount() == 0)
        return;
    // A number key with a text that is no number (letters typed under the article code, a
    // pasted text) finds nothing, without an error.
    const bool cleNumerique =
        !RechercheCodeBar && (ModeRecherche == ModeReference || ModeRecherche == ModeCodeArticle);
    if (cleNumerique && !vb::IsNumeric(texte))
        return;
    try {
        const bool surUneLigne = !rs[Grille].Eof() && !rs[Grille].Bof();
        const ado::Bookmark signet = surUneLigne ? rs[Grille].GetBookmark() : ado::Bookmark();
        std::string critere;
        if (RechercheCodeBar) {
            // The scanned text is matched by prefix on CodeBar, with its quotes doubled for the
            // criterion.
            critere =
                "[CodeBar] like '" + ado::DoubledQuotes(CodesArticles::CodeScanne(texte)) + "*'";
        } else if (ModeRecherche == ModeDesignation) {
            // Example: "vis" in designation mode gives [Designation] like 'VIS*'.
            critere = "[Designation] like '" + ado::DoubledQuotes(vb::UCase(texte)) + "*'";
        } else if (ModeRecherche == ModeReference) {
            critere = "[Reference]=" + Nombre(texte);
        } else if (ModeRecherche == ModeRefFournisseur) {
            critere = "[RefFournisseur] like '" + ado::DoubledQuotes(vb::UCase(texte)) + "*'";
        } else {
            critere = "[CodeArticle]=" + Nombre(texte);
        }
        rs[Grille].Find(critere, 0, ado::adSearchForward, ado::adBookmarkCurrent);
        if (rs[Grille].Eof() && surUneLigne)
            rs[Grille].SetBookmark(signet);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// Return ends bar-code mode and is swallowed. In reference mode only digits get through; the code
// mode relies on TextCherche_Change ignoring non-numeric text.
void FrmStock::TextCherche_KeyPress(int& keyAscii)
{
    if (keyAscii == forms::vbKeyReturn) {
        RechercheCodeBar = false;
        keyAscii = 0;
        return;
    }
    if (ModeRecherche == ModeReference)
        keyAscii = forms::AcceptKey(keyAscii, "0123456789");
}

void FrmStock::TextCherche_Click()
{
    OptionTableau->SetValue(true);
    TextCherche->clear();
}

// New articles.

void FrmStock::CmdAjout_Click()
{
    try {
        if (!OptionFiche->Value())
            OptionFiche->SetValue(true);
        const int32_t reference = CodesArticles::AjouterArticle(cn);
        AppliquerModeRecherche();
        // The new article by its number: under a sort the last row is another article.
        if (rs[Grille].State() == ado::adStateOpen && rs[Grille].RecordCount() > 0)
            rs[Grille].Find("[Reference]=" + std::to_string(reference), 0, ado::adSearchForward,
                            ado::adBookmarkFirst);
        SuivreGrille();
        // AppliquerModeRecherche chose OptionTableau, which hides the card, so the card is shown
        // again here.
        if (!OptionFiche->Value())
            OptionFiche->SetValue(true);
        Text2(1).setFocus();
    } catch (const vb::Error& erreur) {
        forms::MsgBox(QString::fromStdString(erreur.Description()), forms::vbOKOnly);
    }
}

// The pool of article codes.

// Opens the panel that creates article codes.
void FrmStock::Command2_Click()
{
    Frame1->show();
    Frame1->raise();
}

// Closes the panel that creates article codes.
void FrmStock::Command4_Click()
{
    Frame1->hide();
}

// Creates the article codes up to the typed highest code.
void FrmStock::Command3_Click()
{
    try {
        int32_t plusHaut = 0;
        // A text that LireCodeMaximum rejects leaves the panel open and nothing created.
        if (!CodesArticles::LireCodeMaximum(Text3->text().toStdString(), plusHaut))
            return;
        forms::SetMousePointer(forms::MousePointer::Hourglass);
        // Creates the codes up to the typed value, then requeries the code list so the combo
        // offers the new codes.
        CodesArticles::CreerCodes(cn, plusHaut);
        if (rs[CodesArticle].State() == ado::adStateOpen)
            rs[CodesArticle].Requery();
        Text3->setText("99");
    } catch (const vb::Error& erreur) {
        forms::SetMousePointer(forms::MousePointer::Default);
        // On error the pointer is reset and the error shown; the panel is hidden below in every
        // case that gets this far.
        FnTundrel::AfficherErreur("", erreur);
    }
    forms::SetMousePointer(forms::MousePointer::Default);
    Frame1->hide();
}

// Lets the article code be chosen from the list of codes.
void FrmStock::Check1_Click()
{
    DBCombo3->setEnabled(true);
    try {
        // Lists every code, assigned ones too, so a code held by another article can be picked for
        // a swap. Runs on both ticking and unticking.
        ListerCodes("CodeArticle");
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// Gives the card's article the chosen article code, or swaps codes when Check1 is ticked.
void FrmStock::DBCombo3_Click(int area)
{
    if (area != forms::DataCombo::dbcAreaList || !CarteSurUneLigne())
        return;
    const vb::Variant choisi = DBCombo3->BoundText();
    if (choisi.IsNull())
        return;
    try {
        const int32_t code = vb::CLng(choisi);
        switch (Check1->Value() == 0 ? CodesArticles::AttribuerCode(cn, rs[Fiche], code)
                                     : CodesArticles::EchangerCode(cn, rs[Fiche], code)) {
        case CodesArticles::Attribution::Attribuee:
            // After an assignment only free codes are listed again; after a swap all codes stay
            // listed.
            ListerCodes("CodeArticle where (Reference Is Null)");
            break;
        case CodesArticles::Attribution::Echangee:
            ListerCodes("CodeArticle");
            break;
        case CodesArticles::Attribution::Refusee:
            break;
        }
    } catch (const vb::Error& erreur) {
        if (!SignalerConflitFiche(erreur)) {
            // A pending edit left by the failed assignment is cancelled before the error is shown.
            ado::CancelPendingEdit(rs[Fiche]);
            FnTundrel::AfficherErreur(erreur.Description(), erreur);
        }
    }
    DBCombo3->setEnabled(false);
    vb::ResumeNext span;
    span([&] {
        const vb::Variant code = rs[Fiche]["CodeArticle"].Value();
        DBCombo3->ReFill();
        DBCombo3->SetText(code.IsNull() ? QString() : QString::fromStdString(vb::CStr(code)));
    });
}

// Bar code, combos.

void FrmStock::CmdCodeBar_Click()
{
    // An empty scan, or a card off a row, changes nothing.
    const std::string texte = CodesArticles::CodeScanne(
        forms::InputBox("Veuiilez scanner le Code EAN !", "Code à Bar").toStdString());
    if (texte.empty() || !CarteSurUneLigne())
        return;
    try {
        rs[Fiche]["CodeBar"] = texte;
        rs[Fiche].Update();
        Label2(LabelCodeBar).SetCaption(QString::fromStdString(texte));
    } catch (const vb::Error& erreur) {
        if (SignalerConflitFiche(erreur))
            return;
        ado::CancelPendingEdit(rs[Fiche]);
        // A refused save is reported as a bar code already in use; other errors only cancel the
        // edit.
        if (erreur.Number() == vb::ErrDatabaseRefused) {
            forms::MsgBox("Code à bar déjà utilisé !", forms::vbCritical + forms::vbOKOnly,
                          "Erreur");
            TextCherche->clear();
        }
    }
}

// Another family: clears the size and lists the family's sizes.
void FrmStock::DBCombo1_Click(int area)
{
    // Sizes belong to a family, so the old size is cleared and saved with the new family before
    // the size list is refiltered.
    if (area != forms::DataCombo::dbcAreaList || !CarteSurUneLigne())
        return;
    try {
        rs[Fiche]["Taille"] = vb::Variant::Null();
        rs[Fiche].Update();
        const vb::Variant famille = rs[Fiche]["Famille"].Value();
        if (rs[Tailles].State() == ado::adStateOpen && !famille.IsNull()) {
            cmd[6].SetCommandText("Tailles where NoFamille=" + vb::CStr(famille) +
                                  " order by Ordre");
            rs[Tailles].Requery();
        }
    } catch (const vb::Error& erreur) {
        if (!SignalerConflitFiche(erreur))
            FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// Saves the chosen supplier on the card's article.
void FrmStock::DBCombo2_Click(int area)
{
    // Saves the card's row at once when a supplier is picked from the list.
    if (area != forms::DataCombo::dbcAreaList || !CarteSurUneLigne())
        return;
    try {
        rs[Fiche].Update();
    } catch (const vb::Error& erreur) {
        if (!SignalerConflitFiche(erreur))
            FnTundrel::AfficherErreur(erreur.Description(), erreur);
    }
}

// Keys and prices of the card's boxes.

// Return leaves the price box; other keys are filtered for a price.
void FrmStock::Text2_KeyPress(int index, int& keyAscii)
{
    // Return moves the focus off the box, so its FocusOut runs Text2_LostFocus and the prices are
    // worked out at once.
    if (keyAscii == forms::vbKeyReturn) {
        OptionFiche->setFocus();
        keyAscii = 0;
        return;
    }
    // Other keys are filtered by box index, with the decimal separator from Global.
    keyAscii = PrixArticles::FiltreTouche(index, keyAscii, Global::SeparateurDecimal);
}

int32_t FrmStock::UnitesParPaquet() const
{
    // Reads box 4 (units per pack) as a whole number for the price and packet calculations.
    return PrixArticles::ValeurEntiere(Text2(4).Text().toStdString());
}

// Leaving a box of the card works out the prices, packets and stock alert it changes.
void FrmStock::Text2_LostFocus(int index)
{
    // Nothing is worked out for an empty box or when the card is off a row.
    const std::string texte = Text2(index).Text().toStdString();
    if (texte.empty() || !CarteSurUneLigne())
        return;
    // Writes the field back into its box with two decimals, so the box shows the value as stored.
    auto afficher = [this](int boite, const char* champ) {
        Text2(boite).SetText(forms::FieldText(rs[Fiche][champ].Value(), FormatMonnaie));
    };
    vb::ResumeNext span;
    switch (index) {
    // Units per pack changed: the unit price is worked out again from the stored pack price, then
    // the packet text and the alert follow.
    case 4:
        span([&] {
            // Left unrounded on purpose, unlike a typed pack price (box 9), which rounds it.
            rs[Fiche]["PrixAchatUnit"] = PrixArticles::PrixUnitaireExact(
                vb::CCur(rs[Fiche]["PrixAchatGlobal"].Value()), PrixArticles::ValeurEntiere(texte));
            afficher(7, "PrixAchatUnit");
        });
        span([&] { AfficherPaquets(); });
        span([&] { AfficherAlerteStock(); });
        break;
    case 5:
        span([&] { AfficherPaquets(); });
        span([&] { AfficherAlerteStock(); });
        break;
    // Unit price typed: it is stored, and the pack price is worked out from it and the units per
    // pack.
    case 7:
        span([&] {
            const vb::Currency unitaire = PrixArticles::PrixSaisi(texte);
            rs[Fiche]["PrixAchatUnit"] = unitaire;
            afficher(7, "PrixAchatUnit");
            rs[Fiche]["PrixAchatGlobal"] = PrixArticles::PrixPaquet(unitaire, UnitesParPaquet());
            afficher(9, "PrixAchatGlobal");
        });
        break;
    // Pack price typed: it is stored, and the unit price is worked out from it and the units per
    // pack.
    case 9:
        span([&] {
            const vb::Currency paquet = PrixArticles::PrixSaisi(texte);
            rs[Fiche]["PrixAchatGlobal"] = paquet;
            afficher(9, "PrixAchatGlobal");
            rs[Fiche]["PrixAchatUnit"] = PrixArticles::PrixUnitaire(paquet, UnitesParPaquet());
            afficher(7, "PrixAchatUnit");
        });
        break;
    default:
        break;
    }
}

// Builds the packet text from the stock-alert box (5) and the units per pack (4).
void FrmStock::AfficherPaquets()
{
    const int32_t seuil = PrixArticles::ValeurEntiere(Text2(5).Text().toStdString());
    Label2(LabelPaquets)
        .SetCaption(QString::fromStdString(PrixArticles::TextePaquets(seuil, UnitesParPaquet())));
}

// Picker mode.

void FrmStock::MontrerPourChoix(forms::Form& proprietaire, ChoixArticle::Fiche fiche)
{
    for (QWidget* bouton : std::initializer_list<QWidget*>{Command1, CmdPeriode, CmdAjout,
                                                           CmdScanner, CmdChoixImage, CmdCatalogue})
        bouton->hide();
    if (fiche == ChoixArticle::Fiche::Cachee)
        FrameFicheProduit->hide();
    CmdSelectioner->show();
    Show(forms::Modal, &proprietaire);
}

// The picked row is handed to the machine window when its configuration is open, otherwise to the
// quota window. The machine window takes priority when both are open, and nothing happens when
// neither is.
void FrmStock::CmdSelectioner_Click()
{
    // The pick is the grid's row, never the card's.
    if (rs[Grille].State() != ado::adStateOpen || rs[Grille].Eof() || rs[Grille].Bof())
        return;
    try {
        if (Global::ConfigMachineOuverte) {
            const vb::Variant code = rs[Grille]["CodeArticle"].Value();
            // A machine needs an article code, so an article without one is refused with a
            // message.
            if (code.IsNull()) {
                forms::MsgBox("Pas de code article attribué.\r\nOpération annulée !",
                              forms::vbExclamation + forms::vbOKOnly);
                return;
            }
            ChoixArticleMachine& machine = *ChoixArticleMachine::Fenetre();
            machine.CodeArticleChoisi = vb::CLng(code);
            machine.ReferenceChoisie = vb::CLng(rs[Grille]["Reference"].Value());
            machine.DesignationChoisie =
                FonctionUtilitaires::ConvertNullStr(rs[Grille]["Designation"].Value());
            Hide();
        } else if (Global::FenQuotaOuverte) {
            ChoixArticleQuota::Fenetre()->ReferenceZAD = vb::CLng(rs[Grille]["Reference"].Value());
            Hide();
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("CmdSelectioner_Click", erreur);
    }
}
