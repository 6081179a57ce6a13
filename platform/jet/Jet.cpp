/*
 * Copies an Access file into a new database file of this system. It opens the file with mdbtools,
 * reads its catalogue, creates the target file and fills it inside one ado transaction. For each
 * user table, CopierTable builds a CREATE TABLE statement from the column types through Type,
 * binds each column to a text buffer, and for each fetched row turns the columns into Variants
 * through Valeur. Valeur reads numbers and dates straight from the page buffer through Brut. On
 * any vb::Error, CopyToDatabase closes the target, removes it with its side files, and rethrows
 * RefusedValue as is or wraps the other errors.
 */
#include "platform/jet/Jet.h"

#include "platform/ado/Catalogue.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Date.h"
#include "platform/vb/Error.h"

// mdbtools declares glib inside its extern "C" block: glib comes first, on its own.
#include <glib.h>
#include <mdbtools.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace jet {

namespace {

// Memo texts longer than this are cut: the catalogue's texts are far shorter.
constexpr size_t BindSize = 256 * 1024;

// Throws vb::Error with ErrUnspecified and source "jet"; it never returns, so the lines after a
// failed check run only on success.
[[noreturn]] void Fail(const std::string& description)
{
    throw vb::Error(vb::ErrUnspecified, description, "jet");
}

// Deleter for unique_ptr: a handle is closed and a table definition freed on every exit path,
// including the throws from Fail.
struct Fermeture
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Valid only after mdb_read_columns has filled the columns, with index below num_cols.
MdbColumn* Colonne(MdbTableDef* table, unsigned int index)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
}

// The column's type in the dialect the database files of this system are written in.
std::string Type(const MdbHandle* mdb, const MdbColumn* col, bool& compteur)
{
    // compteur is shared across one table's columns: only the first long autonumber becomes the
    // key, and any later one is a plain LONG.
    switch (col->col_type) {
    case MDB_BOOL:
        return "YESNO";
    case MDB_BYTE:
        return "BYTE";
    case MDB_INT:
        return "SHORT";
    case MDB_LONGINT:
    case MDB_COMPLEX:
        // One autonumber per table: it stays the table's key.
        if (col->is_long_auto && !compteur) {
            compteur = true;
            return "COUNTER PRIMARY KEY";
        }
        return "LONG";
    case MDB_MONEY:
        return "CURRENCY";
    case MDB_FLOAT:
        return "SINGLE";
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return "DOUBLE";
    case MDB_DATETIME:
        return "DATETIME";
    // A Jet 4 column of col_size 100 gives TEXT(50); on Jet 3 it gives TEXT(100).
    case MDB_TEXT:
        // Jet 4 keeps texts in UCS-2: the size is in bytes.
        return "TEXT(" +
               std::to_string(mdb->f->jet_version == MDB_VER_JET3 ? col->col_size
                                                                  : col->col_size / 2) +
               ")";
    case MDB_MEMO:
        return "MEMO";
    case MDB_REPID:
        return "TEXT(38)";
    default:
        // Every other type becomes a binary column, and Valeur leaves its values Null.
        return "LONGBINARY";
    }
}

// Copies sizeof T bytes of the row just fetched from the page buffer at the column's value offset;
// memcpy avoids reading through a misaligned pointer.
template <class T> T Brut(const MdbHandle* mdb, const MdbColumn* col)
{
    T valeur;
    std::memcpy(&valeur, mdb->pg_buf + col->cur_value_start, sizeof valeur);
    return valeur;
}

// A value of the current row. Numbers, amounts and dates are read from the row itself, whatever
// the locale; texts as mdbtools turns them into UTF-8.
vb::Variant Valeur(const MdbHandle* mdb, const MdbColumn* col, const std::vector<char>& texte,
                   int longueur)
{
    const std::string_view lu(texte.data(), static_cast<size_t>(longueur));
    // Booleans are tested before the empty-length check, so they are never Null; any text other
    // than "1" reads as false.
    if (col->col_type == MDB_BOOL)
        return vb::Variant(lu == "1");
    // An empty bound text stands for Null in every other type, so an empty string also comes back
    // Null.
    if (longueur == 0)
        return vb::Variant::Null();
    switch (col->col_type) {
    case MDB_BYTE:
        // Widened to int16_t so that bytes 128 to 255 stay positive.
        return vb::Variant(static_cast<int16_t>(Brut<uint8_t>(mdb, col)));
    case MDB_INT:
        return vb::Variant(Brut<int16_t>(mdb, col));
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return vb::Variant(Brut<int32_t>(mdb, col));
    case MDB_MONEY:
        // The stored 64-bit scaled integer is passed on as is, so amounts stay exact.
        return vb::Variant(vb::Currency::FromScaled(Brut<int64_t>(mdb, col)));
    case MDB_FLOAT:
        return vb::Variant(Brut<float>(mdb, col));
    case MDB_DOUBLE:
        return vb::Variant(Brut<double>(mdb, col));
    case MDB_NUMERIC: {
        double d = 0;
        // Numeric values come from mdbtools' text; from_chars ignores the locale, and d stays 0
        // when the text does not parse.
        std::from_chars(lu.data(), lu.data() + lu.size(), d);
        return vb::Variant(d);
    }
    case MDB_DATETIME: {
        // A day outside the calendar (a damaged or foreign file) is refused, never converted.
        const double jour = Brut<double>(mdb, col);
        // Written negated so that a NaN, which fails both comparisons, is refused too.
        if (!(jour >= vb::Date::FirstDay && jour < vb::Date::EndDay)) {
            char brut[32];
            std::snprintf(brut, sizeof brut, "%g", jour);
            throw RefusedValue("la colonne « " + std::string(col->name) +
                               " » tient une date hors du calendrier (" + brut + ")");
        }
        return vb::Variant(vb::Date{jour});
    }
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        return vb::Variant(std::string(lu));
    default:
        return vb::Variant::Null();
    }
}

// Brackets let names with spaces or reserved words stand in the SQL.
std::string Nom(const char* nom)
{
    return std::string("[") + nom + "]";
}

void CopierTable(MdbHandle* mdb, MdbCatalogEntry* entree, ado::Connection& cible)
{
    std::unique_ptr<MdbTableDef, Fermeture> table(mdb_read_table(entree));
    if (!table || !mdb_read_columns(table.get()))
        Fail(std::string("Cannot read the table '") + entree->object_name + "'.");
    const unsigned int nombre = table->num_cols;
    std::string creation = "CREATE TABLE " + Nom(entree->object_name) + " (";
    // Reset for each table, so each table may get its own autonumber key.
    bool compteur = false;
    for (unsigned int i = 0; i < nombre; ++i) {
        const MdbColumn* col = Colonne(table.get(), i);
        creation += (i ? ", " : "") + Nom(col->name) + " " + Type(mdb, col, compteur);
    }
    cible.Execute(creation + ")");

    // One buffer of BindSize + 1 bytes per column, room for the terminator: ten columns take about
    // 2.6 MB for the table's copy.
    std::vector<std::vector<char>> textes(nombre, std::vector<char>(BindSize + 1));
    std::vector<int> longueurs(nombre);
    for (unsigned int i = 0; i < nombre; ++i)
        mdb_bind_column(table.get(), static_cast<int>(i + 1), textes[i].data(), &longueurs[i]);
    ado::Recordset lignes;
    lignes.Open("SELECT * FROM " + Nom(entree->object_name), cible, ado::adOpenDynamic,
                ado::adLockOptimistic);
    mdb_rewind_table(table.get());
    // Rows count from 1 for the refusal message.
    for (long ligne = 1; mdb_fetch_row(table.get()); ++ligne) {
        lignes.AddNew();
        for (unsigned int i = 0; i < nombre; ++i) {
            const MdbColumn* col = Colonne(table.get(), i);
            try {
                lignes[col->name] = Valeur(mdb, col, textes[i], longueurs[i]);
            } catch (const RefusedValue& refus) {
                throw RefusedValue("la ligne " + std::to_string(ligne) + " de la table « " +
                                   entree->object_name + " » est refusée : " + refus.Description());
            }
        }
        lignes.Update();
    }
    lignes.Close();
}

} // namespace

void CopyToDatabase(const std::string& jetPath, const std::string& target)
{
    // Closed on every exit, including the throws below.
    std::unique_ptr<MdbHandle, Fermeture> mdb(mdb_open(jetPath.c_str(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE))
        Fail("Cannot read the Access file '" + jetPath + "'.");
    // Must precede the binding in CopierTable: memos longer than BindSize are cut.
    mdb_set_bind_size(mdb.get(), BindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());

    ado::CreateDatabaseFile(target, {});
    ado::Connection cible;
    try {
        cible.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + target +
                   ";Jet OLEDB:Database Password=");
        cible.BeginTrans();
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entree = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            // System tables are skipped; only catalogue entries that mdb_is_user_table accepts are
            // copied.
            if (entree->object_type == MDB_TABLE && mdb_is_user_table(entree))
                CopierTable(mdb.get(), entree, cible);
        }
        cible.CommitTrans();
        cible.Close();
    } catch (const vb::Error& erreur) {
        // Closed only when open, since Open itself may be what failed.
        if (cible.State() == ado::adStateOpen)
            cible.Close();
        std::error_code ignore;
        // The target and its side files go, with errors ignored, so the cleanup never replaces the
        // error being handled.
        for (const char* suffixe : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(target + suffixe, ignore);
        // RefusedValue keeps its own type and description so that jetcopie can tell it apart;
        // other errors are rewrapped with the Jet path.
        if (dynamic_cast<const RefusedValue*>(&erreur))
            throw;
        Fail("Cannot copy the Access file '" + jetPath + "': " + erreur.Description());
    }
}

} // namespace jet
