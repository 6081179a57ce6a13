/*
 * Shows the stock-receipt journal in a grid. Loading opens the window's own connection, reads the
 * MouvementStock table, and binds it to the grid through Data1. Each later activation reads the
 * table again. A header click sorts by the field at the clicked position. TrierColonne hands a
 * bracketed name, with " desc" when asked, to TrierParColonneSaisie through TriEnAttente; that
 * method prompts for a column only when nothing is pending. Unloading closes the connection.
 */
#include "harnix/catalogue/frmMouvtStock.h"

#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/FonctionUtilitaires.h"
#include "harnix/commun/Global.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/MousePointer.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"

namespace {

// "Error:" and the number, a blank and the description, with an OK button and no title.
void MontrerErreur(const vb::Error& erreur)
{
    forms::MsgBox("Error:" + QString::number(erreur.Number()) + " " +
                      QString::fromStdString(erreur.Description()),
                  forms::vbOKOnly);
}

} // namespace

frmMouvtStock::frmMouvtStock()
{
    setObjectName("frmMouvtStock");
    SetCaption("Mouvement du stock");

    Data1 = new forms::DataControl("Data1", this);
    Data1->hide();
    DBGrid1 = new forms::DataGrid("DBGrid1", this);
    DBGrid1->SetCaption("MOUVEMENTS DE STOCK");
    DBGrid1->AddColumn("Date d'entrée", "DateEntree", 1400);
    DBGrid1->Columns(0).SetNumberFormat("Short Date");
    DBGrid1->AddColumn("Ref. Produit", "RefProduit", 1100);
    DBGrid1->AddColumn("Désignation", "Designation", 3300);
    DBGrid1->AddColumn("Qté", "Qte", 700);
    DBGrid1->AddColumn("Commentaire", "Commentaire", 2400);
    DBGrid1->AddColumn("Fournisseur", "NomFournisseur", 3700);
    DBGrid1->AddColumn("Réf. fournisseur", "RefFournisseur", 1700);
    // The journal is only read here.
    DBGrid1->SetAllowUpdate(false);
    DBGrid1->SetDataSource(Data1);
    CmdClose = new forms::CommandButton("CmdClose", "Fermer", this);

    // As wide as a 1024-pixel screen, frame included.
    forms::MoveTwips(*DBGrid1, 120, 120, 15000, 6600);
    forms::MoveTwips(*CmdClose, 13620, 6840, 1500, 420);
    Move(0, 0, 15360, 7860);

    connect(DBGrid1, &forms::DataGrid::HeadClick, this,
            [this](int colIndex) { DBGrid1_HeadClick(colIndex); });
    connect(CmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
}

void frmMouvtStock::Form_Load()
{
    FonctionUtilitaires::CentrerFenetre(*this);
    try {
        cn.Open(Global::ChaineConnexion);
        rs.OpenClient(cmd, cn, "MouvementStock", ado::adLockPessimistic);
        Data1->SetRecordset(rs);
    } catch (const vb::Error& erreur) {
        MontrerErreur(erreur);
        // The window unloads after the message, so no grid stays bound to a table that did not
        // open.
        Unload();
    }
}

void frmMouvtStock::Form_Activate()
{
    try {
        // Receipts recorded since the last showing appear; the first showing shows the rows
        // the loading has just read.
        if (montree_)
            rs.Requery();
        montree_ = true;
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("Form_Activate", erreur);
    }
    // The pointer is reset whether or not the requery succeeded.
    forms::SetMousePointer(forms::MousePointer::Default);
}

void frmMouvtStock::Form_Unload(int& cancel)
{
    (void)cancel;
    vb::ResumeNext span;
    // Errors from closing are ignored, such as when loading failed before the connection opened.
    span([&] { cn.Close(); });
}

// Sorts the movements by the clicked column.
void frmMouvtStock::DBGrid1_HeadClick(int colIndex)
{
    try {
        // The header's position is used as the field's position in the recordset, so this sort
        // matches the header only while the grid's columns follow the table's field order.
        rs.SetSort(rs.Fields(colIndex).Name());
    } catch (const vb::Error& erreur) {
        FnTundrel::AfficherErreur("DBGrid1_HeadClick", erreur);
    }
}

void frmMouvtStock::CmdClose_Click()
{
    Hide();
}

void frmMouvtStock::TrierParColonneSaisie()
{
    try {
        std::string colonne = TriEnAttente;
        // With nothing pending, an empty answer (or a cancelled box) leaves the current sort
        // unchanged.
        if (colonne.empty()) {
            colonne = forms::InputBox("Enter Sort Column:").toStdString();
            if (colonne.empty())
                return;
        }
        rs.SetSort(colonne);
    } catch (const vb::Error& erreur) {
        forms::SetMousePointer(forms::MousePointer::Default);
        MontrerErreur(erreur);
    }
}

void frmMouvtStock::TrierColonne(int colIndex)
{
    // For example, a field named Qte with TriDescendant set gives "[Qte] desc". Any other case
    // gives just "[Qte]".
    const std::string nom = "[" + rs.Fields(colIndex).Name() + "]";
    TriEnAttente = TriDescendant ? nom + " desc" : nom;
    // The descending request applies to one sort only.
    TriDescendant = false;
    TrierParColonneSaisie();
    // Errors are caught inside TrierParColonneSaisie, so this line always runs, and a later direct
    // call prompts again.
    TriEnAttente.clear();
}

void frmMouvtStock::DBGrid1_MouseUp(int shift)
{
    // Any nonzero shift state counts, not only the Shift key.
    TriDescendant = shift != 0;
}

void frmMouvtStock::DBGrid1_BeforeDelete(int& cancel)
{
    // Closing the box without choosing Yes also cancels the delete.
    if (forms::MsgBox("Delete Current Row?", forms::vbYesNo + forms::vbQuestion) != forms::vbYes)
        cancel = 1;
}

// Asks before a grid edit is written.
void frmMouvtStock::DBGrid1_BeforeUpdate(int& cancel)
{
    if (forms::MsgBox("Commit changes?", forms::vbYesNo + forms::vbQuestion) != forms::vbYes)
        cancel = 1;
}
