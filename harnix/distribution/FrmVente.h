#pragma once
// The issue history: the movement headers, newest first, with the lines of the current one
// below, and a search by date, badge number or name. Nothing in it writes to the database.
//
// A large company has over a million headers: the window reads the first ones of its order and
// the next ones when the list is scrolled or moved to its last row read, each read twice the one
// before; a search whose answer lies beyond the headers read finds it through the order's index
// and reads the headers around it in their place, and the ones before them when the list is
// scrolled up to its first row.

#include "harnix/distribution/ListeVentes.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/BoundControls.h"
#include "platform/forms/Controls.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Form.h"

#include <QLineEdit>

#include <optional>
#include <string>

class FrmVente : public forms::Form
{
    Q_OBJECT

public:
    // Search modes.
    static constexpr int ModeDate = 1;
    static constexpr int ModeSalarie = 2;
    static constexpr int ModeNom = 4;
    // The headers the opening reads.
    static constexpr long Tranche = 1000;

    FrmVente();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;

    void AppliquerOptionRecherche();
    void DBGrid1_HeadClick(int colIndex);
    void TextCherche_Change();
    void TextCherche_Click();
    void TextCherche_KeyPress(int& keyAscii);
    void ChargerDetailVente();
    void CmdClose_Click();

    int Mode() const { return mode; }

    forms::OptionButton* SSOptionDate;
    forms::OptionButton* SSOptionClient;
    forms::OptionButton* SSOptionNom;
    QLineEdit* TextCherche;
    forms::BoundText* TextTicket;
    forms::DataGrid* DBGrid1;
    forms::DataGrid* DBGrid2;
    forms::DataControl* data1;
    forms::DataControl* data2;
    forms::CommandButton* CmdClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How Relire leaves the list's scroll bar.
    enum class Defilement { Garde, Decale, Suit };

    // The order of the search mode.
    ListeVentes::Ordre Ordre() const;
    // Moves to the newest movement dated on or before the typed day (or moment, when a time is
    // typed): the list runs newest first.
    void ChercherDate(const std::string& texte);
    // Moves to the first header after the current one whose badge or name (by the mode) starts
    // with the typed text.
    void ChercherDebut(const std::string& texte);
    // Whether the list ends with the last header of the order.
    bool ToutLu() const;
    // Reads `nombre` headers from the list's first one, the current row kept when among them
    // (else the first) and the list scrolled where it was.
    void Lire(long nombre);
    // The same, going to the header numbered `numero` (the first for Null); the scroll bar kept
    // (Garde), moved down by the rows read above the list's former first row (Decale), or left
    // to show the current row (Suit).
    void Relire(long nombre, const vb::Variant& numero, Defilement defilement);
    // Reads twice as many headers when the list ends before the journal.
    void LireSuite();
    // Reads as many headers before the list's first one as it holds, when the list starts after
    // the first header of the order.
    void LirePrecedents();
    // Reads further when the current row is the list's last or first one.
    void LireAutour();
    // Goes to a header of the journal: when the list does not hold it, it reads the headers
    // around it in place of its own.
    void Montrer(const ListeVentes::Entete& entete);
    // Goes to the first header of the order, reading the list from it again when it starts
    // after it.
    void AllerAuPremier();
    // The header that a statement of ListeVentes gives; none when it gives no row.
    std::optional<ListeVentes::Entete> Entete(const std::string& sql);

    ado::Connection cn1;
    ado::Connection cn2;
    ado::Command cmd1;
    ado::Command cmd2;
    ado::Recordset rs1;
    ado::Recordset rs2;
    int mode = ModeDate;
    // The headers read at the load are current at the first activation; every later activation
    // reads them again.
    bool relire_ = false;
    // The list's first header (none: the first of the order), the headers asked for by the last
    // read, whether a read is under way and whether a search is: a search reads what it needs
    // itself.
    std::optional<ListeVentes::Entete> debut_;
    long demandes_ = Tranche;
    bool lecture_ = false;
    bool recherche_ = false;
};
