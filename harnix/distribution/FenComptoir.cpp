// The counter's window and its lookups; the issue recording is in FenComptoirRemise.cpp.
//
// Setting a box to another text runs its lookup at once, nested in the handler that set it;
// setting the text it holds runs nothing. The badge and surname lookups fill each other's box
// and come to rest through this.

#include "harnix/distribution/FenComptoir.h"

#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "platform/ado/CurrentRow.h"
#include "platform/ado/Text.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Keys.h"
#include "platform/forms/MousePointer.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/FileSearch.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

QString Q(const std::string& texte)
{
    return QString::fromStdString(texte);
}

std::string Texte(const vb::Variant& valeur)
{
    return FonctionUtilitaires::ConvertNullStr(valeur);
}

bool Egal(const std::string& a, const std::string& b)
{
    return ado::CompareText(a, b) == 0;
}

// Typed text inside '...' of a LIKE criterion: matched as typed, quotes included.
std::string Motif(const std::string& texte)
{
    // Quote doubling is applied last, to the pattern LikeLiteral made, because that pattern is
    // what sits between the criterion's quotes.
    return ado::DoubledQuotes(ado::LikeLiteral(texte));
}

// The article number typed in the box: empty is 0; a text that is no whole number of the
// article numbers' range has no article.
std::optional<int32_t> NumeroArticle(const std::string& texte)
{
    const std::string t = vb::Trim(texte);
    // An empty or all-blank box counts as article 0, so its criterion is "Reference =0" rather
    // than none.
    if (t.empty())
        return 0;
    int32_t n = 0;
    // Worked cases: "042" gives 42; "12x" stops before the x, so fin falls short of the end and
    // there is no number; "99999999999" overflows int32_t and from_chars reports an error; "-5" is
    // read as -5, while "+5" is refused because from_chars takes no plus sign.
    const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (erreur != std::errc() || fin != t.data() + t.size())
        return std::nullopt;
    return n;
}

// The design height of the picture, in twips; its width follows the picture's proportions.
constexpr int HauteurImage = 2850;

} // namespace

FenComptoir::FenComptoir()
{
    setObjectName("FenComptoir");
    SetCaption("Comptoir");

    // Label1 holds the captions and Label2 the bold values the lookups fill, both addressed by
    // index as AfficherSalarie, EffacerSalarie and AfficherArticle do; every label sits 45 twips
    // below its row's top so that its text lines up with the box beside it.
    auto legende = [this](int index, const QString& texte, int gauche, int haut) {
        auto* l = new forms::Label({}, texte, this);
        Label1.Add(index, l);
        forms::MoveTwips(*l, gauche, haut + 45, 1680, 285);
    };
    auto affichage = [this](int index, int gauche, int haut, int largeur) {
        auto* l = new forms::Label({}, {}, this);
        Label2.Add(index, l);
        QFont gras = l->font();
        gras.setBold(true);
        l->setFont(gras);
        forms::MoveTwips(*l, gauche, haut + 45, largeur, 285);
    };
    auto boite = [this](const QString& nom, int gauche, int haut, int largeur) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nom);
        forms::MoveTwips(*t, gauche, haut, largeur, 345);
        return t;
    };

    // The employee, on the left.
    legende(0, "Salarié: ", 120, 240);
    TextUtilisateur = boite("TextUtilisateur", 1860, 240, 2400);
    legende(1, "Nom: ", 120, 660);
    TextNom = boite("TextNom", 1860, 660, 3360);
    // Label2(9), under the surname box, shows the surname that a partial entry would select.
    affichage(9, 1860, 1020, 3360);
    const std::pair<int, const char*> details[] = {{3, "Prénom: "},      {4, "Profile: "},
                                                   {2, "Site: "},        {5, "Service: "},
                                                   {1, "Taille Main: "}, {6, "Taille chaussure: "}};
    int haut = 1380;
    // Rows run 360 twips apart from 1380 (1380, 1740 up to 3180); captions take index + 1 because
    // Label1(0) and Label1(1) are the badge and surname captions, while the values keep the
    // indexes AfficherSalarie's table uses.
    for (const auto& [index, texte] : details) {
        legende(index + 1, texte, 120, haut);
        affichage(index, 1860, haut, 3360);
        haut += 360;
    }
    SpinButton1 = new forms::SpinButton("SpinButton1", this, Qt::Horizontal);
    forms::MoveTwips(*SpinButton1, 1860, 3600, 960, 360);
    // Hidden from the start; every employee and article lookup below hides it again.
    LabelMessage = new forms::Label("LabelMessage", "QUOTA DEPASSE !", this);
    forms::MoveTwips(*LabelMessage, 120, 4200, 5100, 600);
    LabelMessage->setAlignment(Qt::AlignCenter);
    LabelMessage->setAutoFillBackground(true);
    LabelMessage->setStyleSheet("QLabel { color: red; background-color: yellow; "
                                "font-weight: bold; font-size: 14pt; }");
    LabelMessage->hide();

    // The article, on the right.
    legende(8, "Réference: ", 5520, 240);
    TextReference = boite("TextReference", 7260, 240, 1800);
    legende(9, "Réf. Fournisseur: ", 5520, 660);
    TextRefFournisseur = boite("TextRefFournisseur", 7260, 660, 3000);
    Combo1 = new forms::ComboBox("Combo1", forms::ComboBox::DropdownList, this);
    forms::MoveTwips(*Combo1, 5520, 1080, 4740, 345);
    // A fixed-width font keeps the designations aligned after the 20-character supplier reference
    // column that RemplirCombo1 pads.
    Combo1->setFont(QFont("Liberation Mono", font().pointSize()));
    // Designations and norms read whole up to the window's right edge.
    legende(10, "Désignation: ", 5520, 1500);
    affichage(7, 7260, 1500, 4560);
    legende(11, "Norme: ", 5520, 1860);
    affichage(8, 7260, 1860, 4560);
    auto zone = [this](const QString& nom, int haut) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(nom);
        t->setReadOnly(true);
        forms::MoveTwips(*t, 7260, haut, 3000, 600);
        return t;
    };
    legende(12, "Déscriptif: ", 5520, 2220);
    TextBox1 = zone("TextBox1", 2220);
    legende(13, "Fiche technique: ", 5520, 2880);
    TextBox2 = zone("TextBox2", 2880);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    forms::MoveTwips(*Image1, 7260, 3600, HauteurImage, HauteurImage);
    // Picture1 stays hidden; ChargerImage gives it the picture at full size while Image1 shows it
    // scaled.
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->hide();

    CmdSave = new forms::CommandButton("CmdSave", "Enregister [F12]", this);
    forms::MoveTwips(*CmdSave, 120, 5040, 2400, 480);
    CmdClose = new forms::CommandButton("CmdClose", "Fermer", this);
    forms::MoveTwips(*CmdClose, 2700, 5040, 1500, 480);

    // A badge read, then Enter, leads to the article number.
    for (auto [avant, apres] :
         std::initializer_list<std::pair<QWidget*, QWidget*>>{{TextUtilisateur, TextReference},
                                                              {TextReference, TextRefFournisseur},
                                                              {TextRefFournisseur, Combo1},
                                                              {Combo1, CmdSave},
                                                              {CmdSave, CmdClose},
                                                              {CmdClose, TextNom}})
        setTabOrder(avant, apres);

    forms::DigitsOnly(TextReference);
    // F12 records the issue; the key code is cleared for every key, F12 or not.
    auto f12 = [this](int& keyCode, int) {
        if (keyCode == forms::vbKeyF12)
            EffectuerRemiseArticle();
        keyCode = 0;
    };
    forms::OnKeyUp(TextReference, f12);
    forms::OnKeyUp(TextRefFournisseur, f12);
    // Enter acts as Tab, which by the tab order above takes a badge reader's Enter to the article
    // number box.
    forms::OnKeyUp(TextUtilisateur, [this](int& keyCode, int) {
        if (keyCode == forms::vbKeyF12)
            EffectuerRemiseArticle();
        else if (keyCode == forms::vbKeyReturn)
            forms::SendTab(TextUtilisateur);
        keyCode = 0;
    });

    // textChanged, unlike textEdited, also fires when a handler calls setText with a different
    // text, which is how the lookups nest as described at the top.
    connect(TextUtilisateur, &QLineEdit::textChanged, this, [this] { TextUtilisateur_Change(); });
    connect(TextNom, &QLineEdit::textChanged, this, [this] { TextNom_Change(); });
    connect(TextReference, &QLineEdit::textChanged, this, [this] { TextReference_Change(); });
    connect(TextRefFournisseur, &QLineEdit::textChanged, this,
            [this] { TextRefFournisseur_Change(); });
    connect(Combo1, &forms::ComboBox::Click, this, [this] { Combo1_Click(); });
    connect(SpinButton1, &forms::SpinButton::SpinUp, this, [this] { SpinButton1_SpinUp(); });
    connect(SpinButton1, &forms::SpinButton::SpinDown, this, [this] { SpinButton1_SpinDown(); });
    connect(CmdSave, &QPushButton::clicked, this, [this] { CmdSave_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });

    Move(0, 0, 12000, 6720);
}

void FenComptoir::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    try {
        cn.Open(Global::ChaineConnexion);
        // Both recordsets are opened through commands so that their text can be changed and
        // requeried later, as ChercherArticle does with cmdArticle; if anything here fails they
        // stay closed, which Form_Activate checks before rereading.
        rsArticle.OpenClient(cmdArticle, cn, "Stock order by Reference", ado::adLockPessimistic);
        rsSalarie.OpenClient(cmdSalarie, cn, "GrUtilisateur order by Nom", ado::adLockPessimistic);
        RemplirCombo1();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("FenComptoir Form_Load", erreur);
    }
}

void FenComptoir::Form_Activate()
{
    forms::SetMousePointer(forms::MousePointer::Default);
    // Employees and articles added since the window was loaded can be served at once. The
    // activation that follows the load finds them just read.
    const bool relire = relire_;
    // Set before the checks, so an activation that returns early still makes the next one reread.
    relire_ = true;
    if (!relire || rsSalarie.State() != ado::adStateOpen || rsArticle.State() != ado::adStateOpen)
        return;
    try {
        // Requery rereads the rows and puts the cursor back at the start, so the selected
        // employee's badge and article's number are taken first and found again afterwards.
        const std::string badge = SalarieTrouve == Vrai && ado::OnRow(rsSalarie)
                                      ? Texte(rsSalarie["NoBadge"].Value())
                                      : std::string();
        const vb::Variant reference = ArticleTrouve == Vrai && ado::OnRow(rsArticle)
                                          ? rsArticle["Reference"].Value()
                                          : vb::Variant::Null();
        rsSalarie.Requery();
        rsArticle.Requery();
        // The list is rebuilt too, so supplier references added meanwhile can be chosen.
        RemplirCombo1();
        RetrouverSelection(badge, reference);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("FenComptoir Form_Activate", erreur);
    }
}

void FenComptoir::RetrouverSelection(const std::string& badge, const vb::Variant& reference)
{
    if (SalarieTrouve == Vrai) {
        // Find is called only on a non-empty set; with no rows the cursor stays off any row and
        // the selection counts as lost.
        if (rsSalarie.RecordCount() > 0)
            rsSalarie.Find("[NoBadge] like '" + Motif(badge) + "'", 0, ado::adSearchForward,
                           ado::adBookmarkFirst);
        // An employee or article deleted meanwhile is not found, so its flag falls back to Faux
        // and its display is cleared.
        if (!ado::OnRow(rsSalarie)) {
            SalarieTrouve = Faux;
            EffacerSalarie();
        }
    }
    if (ArticleTrouve == Vrai) {
        if (rsArticle.RecordCount() > 0)
            rsArticle.Find("Reference =" + std::to_string(vb::CLng(reference)), 0,
                           ado::adSearchForward, ado::adBookmarkFirst);
        if (!ado::OnRow(rsArticle)) {
            ArticleTrouve = Faux;
            EffacerArticle();
        }
    }
}

void FenComptoir::Form_Unload(int& cancel)
{
    (void)cancel;
    vb::ResumeNext span;
    // Each close runs even when an earlier one fails; the recordsets are closed before the
    // connection they were opened on.
    span.Run([&] { rsSalarie.Close(); }, [&] { rsArticle.Close(); }, [&] { cn.Close(); });
}

void FenComptoir::Form_KeyUp(int& keyCode, int shift)
{
    (void)shift;
    // F12 records the issue from wherever the focus is, as the boxes' own key handlers do.
    if (keyCode == forms::vbKeyF12)
        EffectuerRemiseArticle();
    keyCode = 0;
}

void FenComptoir::CmdClose_Click()
{
    Hide();
}

void FenComptoir::RemplirCombo1()
{
    Combo1->Clear();
    // refsFournisseur runs parallel to the list's items: entry i is the whole reference of item i,
    // which Combo1_Click relies on.
    refsFournisseur.clear();
    ado::Recordset rs;
    // A separate read-only recordset, so filling the list leaves rsArticle's row and command as
    // they were.
    rs.SetClientCursor(ado::adLockReadOnly);
    // The two columns the list shows: the view's other columns hold long texts.
    rs.Open("SELECT RefFournisseur, Designation FROM Stock ORDER BY RefFournisseur", cn);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant ref = rs["RefFournisseur"].Value();
        // A Null reference is skipped in both the list and the vector, keeping their indexes
        // aligned.
        if (ref.IsNull())
            continue;
        const std::string texte = vb::CStr(ref);
        // Example: "AB-12" is padded with 15 spaces to 20 characters before the designation; a
        // 25-character reference is cut to its first 20 in the list but kept whole in the vector.
        Combo1->AddItem(Q(vb::Left(texte + vb::Space(20), 20) + Texte(rs["Designation"].Value())));
        refsFournisseur.push_back(texte);
    }
    rs.Close();
}

void FenComptoir::AfficherSalarie()
{
    const std::pair<int, const char*> champs[] = {{3, "Prenom"},  {4, "Profile"},
                                                  {2, "NomSite"}, {5, "NomService"},
                                                  {1, "TailleM"}, {6, "TailleCh"}};
    // Reads the current row of rsSalarie, so it is called only once the cursor is on an employee;
    // Label2(9) is left to TextNom_Change.
    for (const auto& [index, champ] : champs)
        Label2(index).SetCaption(Q(Texte(rsSalarie[champ].Value())));
}

void FenComptoir::EffacerSalarie()
{
    // Clears Label2(9), the surname candidate, as well as the six details.
    for (int index : {9, 3, 2, 5, 4, 1, 6})
        Label2(index).SetCaption({});
}

void FenComptoir::TextNom_Change()
{
    SalarieTrouve = Faux;
    LabelMessage->hide();
    try {
        if (rsSalarie.RecordCount() < 1)
            return;
        const std::string texte = TextNom->text().toStdString();
        // A namesake reached by badge or by the spin button stays the one selected.
        const bool dejaLa =
            !texte.empty() && ado::OnRow(rsSalarie) && Egal(Texte(rsSalarie["NOM"].Value()), texte);
        // The trailing * makes a prefix search from the first row, and rsSalarie is ordered by
        // Nom, so the first surname in name order that begins with the text is taken.
        if (!dejaLa)
            rsSalarie.Find("[Nom] like '" + Motif(texte) + "*'", 0, ado::adSearchForward,
                           ado::adBookmarkFirst);
        if (rsSalarie.Eof()) {
            // Clearing the badge box runs the badge lookup nested; EffacerSalarie comes after it
            // so that nothing that lookup showed remains.
            TextUtilisateur->setText({});
            EffacerSalarie();
            return;
        }
        if (Egal(Texte(rsSalarie["NOM"].Value()), texte)) {
            const vb::Variant badge = rsSalarie["NoBadge"].Value();
            if (!badge.IsNull())
                TextUtilisateur->setText(Q(vb::CStr(badge)));
            AfficherSalarie();
            // Set after setText, because the nested badge lookup it may run begins by setting
            // SalarieTrouve to Faux.
            SalarieTrouve = Vrai;
        } else {
            // Only a surname that the text begins shows as the candidate.
            Label2(9).SetCaption(Q(Texte(rsSalarie["NOM"].Value())));
            // Example: "Dub" with "Dubois" stored shows Dubois with its details as the candidate,
            // but SalarieTrouve stays Faux until the whole surname is typed or reached otherwise.
            AfficherSalarie();
        }
    } catch (const vb::Error&) {
        // A surname that cannot be searched finds nobody.
        SalarieTrouve = Faux;
    }
}

void FenComptoir::TextUtilisateur_Change()
{
    SalarieTrouve = Faux;
    LabelMessage->hide();
    try {
        if (rsSalarie.RecordCount() < 1)
            return;
        const std::string texte = TextUtilisateur->text().toStdString();
        // Without a * only a whole badge matches, so each partial badge typed before the last
        // character ends past the end of the list.
        rsSalarie.Find("[NoBadge] like '" + Motif(texte) + "'", 0, ado::adSearchForward,
                       ado::adBookmarkFirst);
        if (rsSalarie.Eof()) {
            // Clearing the surname box runs its lookup nested; for an empty surname that lookup
            // lands on an employee and shows it as candidate, which EffacerSalarie then wipes.
            TextNom->setText({});
            EffacerSalarie();
            return;
        }
        if (Egal(Texte(rsSalarie["NoBadge"].Value()), texte)) {
            const vb::Variant nom = rsSalarie["NOM"].Value();
            if (!nom.IsNull())
                TextNom->setText(Q(vb::CStr(nom)));
            AfficherSalarie();
            // Set after the nested surname lookup, which starts by setting SalarieTrouve to Faux
            // and sets it back only when the surname matches.
            SalarieTrouve = Vrai;
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("TextUtilisateur_Change", erreur);
    }
}

// Steps back to the previous employee.
void FenComptoir::SpinButton1_SpinUp()
{
    Pas(true);
}

// Steps on to the next employee.
void FenComptoir::SpinButton1_SpinDown()
{
    Pas(false);
}

void FenComptoir::Pas(bool precedent)
{
    try {
        if (rsSalarie.RecordCount() < 1)
            return;
        // A lookup that found nobody left the list past its end: stepping on starts again at
        // the first employee, stepping back at the last.
        if (!precedent && rsSalarie.Eof())
            rsSalarie.MoveFirst();
        else if (precedent)
            rsSalarie.MovePrevious();
        else
            rsSalarie.MoveNext();
        // MovePrevious from the first employee or MoveNext from the last leaves the cursor off the
        // rows; the boxes are cleared, and the cursor is put back on the first employee only after
        // the clears, because their nested lookups move it.
        if (!ado::OnRow(rsSalarie)) {
            TextNom->setText({});
            TextUtilisateur->setText({});
            EffacerSalarie();
            rsSalarie.MoveFirst();
            return;
        }
        const vb::Variant nom = rsSalarie["NOM"].Value();
        // Pas sets no SalarieTrouve of its own: the lookups that these setText calls run, when the
        // text differs, set it.
        if (!nom.IsNull())
            TextNom->setText(Q(vb::CStr(nom)));
        const vb::Variant badge = rsSalarie["NoBadge"].Value();
        if (!badge.IsNull())
            TextUtilisateur->setText(Q(vb::CStr(badge)));
        AfficherSalarie();
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(precedent ? "SpinButton1_SpinUp" : "SpinButton1_SpinDown",
                                  erreur);
    }
}

void FenComptoir::AfficherArticle()
{
    // Reads the current row of rsArticle, as AfficherSalarie does for rsSalarie.
    Label2(7).SetCaption(Q(Texte(rsArticle["Designation"].Value())));
    Label2(8).SetCaption(Q(Texte(rsArticle["Norme"].Value())));
    TextBox1->setPlainText(Q(Texte(rsArticle["Descriptif"].Value())));
    TextBox2->setPlainText(Q(Texte(rsArticle["FicheTech"].Value())));
}

void FenComptoir::EffacerArticle()
{
    Label2(7).SetCaption({});
    Label2(8).SetCaption({});
    TextBox2->clear();
    TextBox1->clear();
    // Hidden rather than cleared; ChargerImage shows it again only when the article has a picture
    // file.
    Image1->hide();
}

void FenComptoir::ChercherArticle(const char* contexte, const std::string& selection,
                                  const std::string& critere, const char* champ,
                                  const QString& attendu)
{
    // Reset before anything else, so an empty criterion, a miss or an error all leave the article
    // not found.
    ArticleTrouve = Faux;
    LabelMessage->hide();
    try {
        if (critere.empty()) {
            EffacerArticle();
            return;
        }
        // Read again at every keystroke, so that the stock data is current.
        cmdArticle.SetCommandText(selection);
        // The command text stays after the lookup, so any later Requery, Form_Activate's included,
        // rereads this same selection.
        rsArticle.Requery();
        // As in RetrouverSelection, Find is not called on an empty set.
        if (rsArticle.RecordCount() > 0)
            rsArticle.Find(critere, 0, ado::adSearchForward, ado::adBookmarkFirst);
        if (!ado::OnRow(rsArticle)) {
            EffacerArticle();
            return;
        }
        if (Egal(Texte(rsArticle[champ].Value()), attendu.toStdString())) {
            AfficherArticle();
            ArticleTrouve = Vrai;
            ChargerImage();
        }
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur(contexte, erreur);
    }
}

void FenComptoir::TextReference_Change()
{
    const std::optional<int32_t> numero = NumeroArticle(TextReference->text().toStdString());
    // Example: "042" gives the criterion "Reference =42" and the expected text "42"; "12x" gives
    // none, and ChercherArticle clears the display and returns before it uses the selection built
    // around the empty criterion.
    const std::string critere = numero ? "Reference =" + std::to_string(*numero) : std::string();
    // Only that article's row is read, through the index of the numbers.
    ChercherArticle("TextReference_Change", "Stock where " + critere + " order by Reference",
                    critere, "Reference", numero ? QString::number(*numero) : QString());
}

void FenComptoir::TextRefFournisseur_Change()
{
    const std::string texte = TextRefFournisseur->text().toStdString();
    // The typed text is upper-cased in the criterion, and the selection is all of Stock in
    // supplier reference order, not only the matching rows.
    ChercherArticle("TextRefFournisseur_Change", "Stock order by RefFournisseur",
                    "[RefFournisseur] like '" + Motif(vb::UCase(texte)) + "'", "RefFournisseur",
                    TextRefFournisseur->text());
}

// Shows the chosen supplier reference in full.
void FenComptoir::Combo1_Click()
{
    const int index = Combo1->ListIndex();
    if (index < 0 || index >= int(refsFournisseur.size()))
        return;
    // The whole reference: the list shows it cut to 20 characters.
    const std::string ref = vb::Trim(refsFournisseur[size_t(index)]);
    if (!ref.empty())
        TextRefFournisseur->setText(Q(ref));
}

void FenComptoir::ChargerImage()
{
    if (rsArticle.State() != ado::adStateOpen)
        return;
    // The picture file is the article's Image column, trimmed, with ".jpg" added.
    const std::string nom = vb::Trim(Texte(rsArticle["Image"].Value())) + ".jpg";
    if (!FnTundrel::FichierExiste(Global::CheminImages, nom)) {
        Image1->hide();
        return;
    }
    Image1->show();
    // The actual path of the file is sought ignoring the case of the name; with no path the
    // picture stays empty and is caught below.
    const std::optional<std::string> chemin =
        win::FindFileIgnoringCase(FnTundrel::AjouterAntiSlash(Global::CheminImages), nom);
    // Read from the file each time (no pixmap cache): a picture replaced under the same name shows.
    QImage lue;
    if (chemin)
        lue.load(Q(*chemin));
    const QPixmap image = QPixmap::fromImage(lue);
    Picture1->setPixmap(image);
    try {
        const int hauteur = image.height();
        const int largeur = image.width();
        // The empty picture of an unreadable file has no proportions.
        if (hauteur == 0 || largeur == 0) {
            Image1->setPixmap(QPixmap());
            // Raising sends control to the catch, which reports the error, with Image1 already
            // emptied.
            vb::Raise(vb::ErrDivisionByZero);
        }
        const double ratio = double(hauteur) / largeur;
        // A wide picture is made smaller rather than cut by the window's edge.
        const int place = forms::WidthTwips(*this) - forms::LeftTwips(*Image1) - 120;
        // Worked example at the 12000-twip design width: place is 12000 − 7260 − 120 = 4620; a
        // 600×400 picture has ratio 0.667 and gets 2850 / 0.667 = 4275 twips wide; a 900×300 one
        // would be 8550 wide, so it is cut to 4620 and its height to 4620 × 0.333 = 1540.
        const int largeurImage = std::min(int(HauteurImage / ratio + 0.5), place);
        // The min keeps a tall picture at 2850 twips high after rounding: 300×600 has ratio 2,
        // width 1425, height 2850.
        forms::SetHeightTwips(*Image1, std::min(HauteurImage, int(largeurImage * ratio + 0.5)));
        forms::SetWidthTwips(*Image1, largeurImage);
        Image1->setPixmap(image);
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("ChargerImage", erreur);
    }
}
