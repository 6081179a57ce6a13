/*
 * Edits the cells of an Office Open XML workbook held as parsed XML, and writes it back as a copy
 * of the original package with only the rewritten parts replaced. Open reads the file into memory
 * and reads it through a Package over those bytes. It follows the package relationships to the
 * workbook part, its sheets and its styles part, and parses each sheet into a Worksheet keyed by
 * its upper-cased name. Worksheet::Cell indexes rows and cells on first use and inserts new ones
 * in reference order; SetValue writes values in place, and the style setters ask
 * Workbook::DerivedStyle for a new cellXfs entry, cached per change. SaveAs copies the original
 * bytes to a temporary file, replaces every sheet part, and the styles part once a style has
 * changed, then renames the copy over the target; failures raise vb::Error 1004 with a French
 * message.
 */
#include "platform/workbook/Workbook.h"

#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/win/Codepage.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace workbook {

namespace {

// Number of every error this file raises itself; an unknown sheet name raises vb::ErrSubscript
// instead.
constexpr int32_t ErrWorkbook = 1004;

// Which part of a cell's style Restyle changes; it travels as an int through DerivedStyle and is
// part of its cache key.
enum Property { FontSize, FontBold, Fill };

// The sheet's last column, XFD, and its last row.
constexpr int LastColumn = 16384;
constexpr int LastRow = 1048576;

// Never returns: every failure leaves as a vb::Error numbered 1004 with the given description and
// the source "workbook".
[[noreturn]] void Fail(const std::string& description)
{
    throw vb::Error(ErrWorkbook, description, "workbook");
}

// The package opened read-only over its bytes; a part that inflates past the limit is refused,
// the file named.
class Package
{
public:
    // With freep 0 the buffer source leaves the bytes owned by the caller, so they must outlive
    // the Package; Open passes book->bytes_, which does. Only a successful zip_open_from_source
    // takes over the source, so on failure it is freed here and archive_ stays null for IsOpen.
    Package(const std::string& bytes, const std::string& path, uint64_t partLimit)
        : path_(path), partLimit_(partLimit)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source)
            archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (source && !archive_)
            zip_source_free(source);
        zip_error_fini(&error);
    }
    ~Package()
    {
        if (archive_)
            zip_discard(archive_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool IsOpen() const { return archive_ != nullptr; }

    // The part's bytes; false when the package has no such part or the part is damaged. A part
    // declared larger than the limit raises 1004 before anything is inflated; the bytes are read
    // in blocks, never past the size declared, rather than into a buffer of that size.
    bool Read(const std::string& name, std::string& content) const
    {
        zip_stat_t stat;
        // A part whose uncompressed size the archive does not state counts as missing, since both
        // the limit check and the final length check need that size.
        if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return false;
        // For example, with a 64 MiB limit a part declaring 100 MiB fails here; the message shows
        // both sizes shifted right by 20 bits, that is, whole MiB rounded down.
        if (stat.size > partLimit_)
            Fail("Le fichier « " + path_ + " » n'est pas un classeur utilisable : sa partie « " +
                 name + " » occupe " + std::to_string(stat.size >> 20) +
                 " Mo une fois décompressée, au-delà des " + std::to_string(partLimit_ >> 20) +
                 " Mo permis.");
        zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
        if (!file)
            return false;
        content.clear();
        char block[64 * 1024];
        zip_int64_t read;
        // The loop ends at the end of the data (read 0), on an error (negative), or when a block
        // would carry the content past the declared size; only the first, with exactly the
        // declared length, succeeds, so a part inflating to more or less than it declares reads as
        // damaged.
        while ((read = zip_fread(file, block, sizeof block)) > 0 &&
               content.size() + uint64_t(read) <= stat.size)
            content.append(block, size_t(read));
        zip_fclose(file);
        return read == 0 && content.size() == stat.size;
    }

private:
    zip_t* archive_ = nullptr;
    std::string path_;
    // Compared with each part's declared uncompressed size, in bytes; path_ serves only to name
    // the file in that error.
    uint64_t partLimit_;
};

// A node's name without its namespace prefix.
std::string LocalName(const pugi::xml_node& node)
{
    // "x:row" gives "row"; a name without a colon is returned whole, so parts written with or
    // without a prefix are matched alike.
    const std::string name = node.name();
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The first child with that local name, or a null node that tests false, which callers take as
// absent.
pugi::xml_node Child(const pugi::xml_node& parent, const std::string& name)
{
    for (pugi::xml_node child : parent.children())
        if (LocalName(child) == name)
            return child;
    return {};
}

// A new child is appended at the end of the parent, under the name exactly as given.
pugi::xml_node ChildOrNew(pugi::xml_node parent, const char* name)
{
    pugi::xml_node child = Child(parent, name);
    return child ? child : parent.append_child(name);
}

// The index is zero-based among children of that local name only: index 2 picks the third xf even
// with other elements in between. A negative index, or one at or past their count, gives a null
// node.
pugi::xml_node NthChild(const pugi::xml_node& parent, const std::string& name, int index)
{
    int i = 0;
    for (pugi::xml_node child : parent.children())
        if (LocalName(child) == name && i++ == index)
            return child;
    return {};
}

int CountChildren(const pugi::xml_node& parent, const std::string& name)
{
    int n = 0;
    for (pugi::xml_node child : parent.children())
        n += LocalName(child) == name;
    return n;
}

// Appends a copy of the list's element (or a new one) and keeps the list's count; its index.
std::pair<pugi::xml_node, int> AppendTo(pugi::xml_node list, const char* name,
                                        const pugi::xml_node& model)
{
    // The index is the number of same-named children already present, hence the new element's
    // zero-based position, which is what style and font ids refer to. The count attribute is set
    // from the real children rather than incremented, so a stale count is corrected.
    const int index = CountChildren(list, name);
    pugi::xml_node node = model ? list.append_copy(model) : list.append_child(name);
    pugi::xml_attribute count = list.attribute("count");
    if (!count)
        count = list.append_attribute("count");
    count.set_value(index + 1);
    return {node, index};
}

// Matches by local name, so "r:id" is found as "id"; the first match wins, and no match gives an
// empty string.
std::string Attribute(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string name = a.name();
        const auto colon = name.find(':');
        if ((colon == std::string::npos ? name : name.substr(colon + 1)) == localName)
            return a.value();
    }
    return {};
}

// parse_ws_pcdata_single keeps a text made only of whitespace when it is an element's only child,
// such as a cell text of one space, which default parsing would drop.
bool ParseXml(const std::string& content, pugi::xml_document& document)
{
    return bool(document.load_buffer(content.data(), content.size(),
                                     pugi::parse_default | pugi::parse_ws_pcdata_single));
}

// format_raw adds no indentation or line breaks, so no whitespace text enters the saved part.
std::string Serialize(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// The folder of a part ("xl/" for "xl/workbook.xml").
std::string FolderOf(const std::string& part)
{
    // The folder keeps its trailing slash; a name without a slash gives "", which is how Open's
    // part "" maps to the root folder.
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a part path of the package.
std::string Resolve(const std::string& folder, const std::string& target)
{
    // A target starting with "/" is already a package path and loses only the slash. Otherwise it
    // is joined to the folder and normalised: folder "xl/" with "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", with "../docProps/app.xml" gives "docProps/app.xml".
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::filesystem::path path = std::filesystem::path(folder) / target;
    return path.lexically_normal().generic_string();
}

// The relationships of a part: type suffix ("/worksheet") and id -> target part.
struct Relationship
{
    std::string id, type, target;
};

// The rels part lies in a _rels folder beside the part: "xl/workbook.xml" reads
// "xl/_rels/workbook.xml.rels", and "" reads "_rels/.rels". A missing or unparsable rels part
// gives an empty list, though an oversized one still raises 1004 through Read.
std::vector<Relationship> Relationships(const Package& package, const std::string& part)
{
    const std::string folder = FolderOf(part);
    const std::string name = part.substr(folder.size());
    std::string content;
    pugi::xml_document document;
    std::vector<Relationship> list;
    if (!package.Read(folder + "_rels/" + name + ".rels", content) || !ParseXml(content, document))
        return list;
    for (pugi::xml_node r : document.document_element().children()) {
        if (LocalName(r) != "Relationship")
            continue;
        // A type without a slash is kept whole, since rfind's npos plus one wraps to zero.
        const std::string type = r.attribute("Type").value();
        list.push_back({r.attribute("Id").value(), type.substr(type.rfind('/') + 1),
                        Resolve(folder, r.attribute("Target").value())});
    }
    return list;
}

// "K12" -> column 11, row 12; raises 1004 for anything else.
std::pair<int, int> ParseCell(const std::string& cell)
{
    size_t i = 0;
    int column = 0;
    while (i < cell.size() && std::isalpha(static_cast<unsigned char>(cell[i]))) {
        // Letters count in base 26 with A as 1, case ignored: "K" is 11, "AA" is 26 + 1 = 27.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(cell[i++])) - 'A' + 1);
        // Checked after each letter, so a long run of letters fails before the column can
        // overflow; "XFE" reaches 24 * 676 + 6 * 26 + 5 = 16385 and is refused.
        if (column > LastColumn)
            Fail("Référence de cellule incorrecte: " + cell);
    }
    int row = 0;
    const size_t digits = i;
    // Reading stops once the row passes LastRow, so a long run of digits cannot overflow; the
    // checks below then refuse the reference.
    while (i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])) && row <= LastRow)
        row = row * 10 + (cell[i++] - '0');
    // This refuses a reference with no letters (a leading "$" included), no digits, anything after
    // the digits such as ":B2", or row 0.
    if (column == 0 || digits == i || i != cell.size() || row < 1 || row > LastRow)
        Fail("Référence de cellule incorrecte: " + cell);
    return {column, row};
}

// The text without the characters XML 1.0 cannot hold: the controls below the space other than
// tab, line feed and carriage return, and U+FFFE and U+FFFF; each byte that starts no valid UTF-8
// sequence (a text of another program: Latin-1, a lone surrogate, past U+10FFFF, an overlong
// form) becomes U+FFFD. A workbook holding any of them is refused whole by the programs that read
// it.
std::string XmlText(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        if (!win::DecodeUtf8(text, i, ch)) {
            ++i;
            ch = 0xFFFD;
        }
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF)
            continue;
        win::AppendUtf8(kept, ch);
    }
    return kept;
}

// Whether the text is a plain decimal number that keeps its digits as a number.
bool IsNumber(const std::string& text)
{
    // Accepted: an optional minus, a whole part without leading zeros other than a lone "0", an
    // optional fraction of at least one digit, and at most 15 digits in all, the decimal digits a
    // double always keeps. "-0.25" and "123456789012345" pass; "007", "1.", ".5", "+1", "1e3" and
    // 16 digits are stored as text.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t whole = i - start;
    if (whole == 0 || (whole > 1 && text[start] == '0'))
        return false;
    size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++decimals;
        }
        if (decimals == 0)
            return false;
    }
    return i == text.size() && whole + decimals <= 15;
}

} // namespace

// The document stays empty until Open parses the sheet's part into it; the cell index is built
// later, on the first Cell call.
Worksheet::Worksheet(Workbook& workbook, std::string name, std::string part)
    : workbook_(&workbook), name_(std::move(name)), part_(std::move(part)),
      xml_(std::make_unique<pugi::xml_document>())
{
}

// Maps row numbers to row nodes and, in each row, column numbers to cell nodes, so after one scan
// of sheetData lookups and ordered insertions need no further walk of the XML; Cell keeps it in
// step with each node it adds.
struct Worksheet::Index
{
    struct Row
    {
        pugi::xml_node node;
        std::map<int, pugi::xml_node> cells;
    };
    pugi::xml_node data; // sheetData
    std::map<int, Row> rows;
};

// Defaulted here, where Index is a complete type, so the unique_ptr holding it can delete it.
Worksheet::~Worksheet() = default;

pugi::xml_node Worksheet::Cell(const std::string& cell)
{
    const auto [column, row] = ParseCell(cell);
    if (!index_) {
        index_ = std::make_unique<Index>();
        // A sheet without sheetData gets one appended at the end of its root element.
        index_->data = ChildOrNew(xml_->document_element(), "sheetData");
        // A row without its number follows the one before; of two rows with one number, the
        // first is the one written to. Cells without a reference are left where they are.
        int number = 0;
        for (pugi::xml_node r : index_->data.children()) {
            if (LocalName(r) != "row")
                continue;
            // Rows numbered 3, none, 7 are indexed as 3, 4 and 7.
            number = r.attribute("r") ? r.attribute("r").as_int() : number + 1;
            // Past the sheet's last row the template is damaged (and the next row's number would
            // overflow).
            if (number < 1 || number > LastRow)
                Fail("Numéro de ligne incorrect dans le modèle : " + std::to_string(number));
            const auto [entry, added] = index_->rows.try_emplace(number, Index::Row{r, {}});
            if (!added)
                continue;
            for (pugi::xml_node c : r.children()) {
                const char* reference = c.attribute("r").value();
                if (LocalName(c) == "c" && *reference)
                    entry->second.cells.try_emplace(ParseCell(reference).first, c);
            }
        }
    }

    // Rows and cells stand in ascending order: a new one goes before the first one after it.
    auto found = index_->rows.find(row);
    if (found == index_->rows.end()) {
        // upper_bound finds the first indexed row numbered above the target: with rows 2 and 9,
        // row 5 goes in before row 9 and row 12 is appended.
        const auto next = index_->rows.upper_bound(row);
        pugi::xml_node node = next == index_->rows.end()
                                  ? index_->data.append_child("row")
                                  : index_->data.insert_child_before("row", next->second.node);
        found = index_->rows.emplace_hint(next, row, Index::Row{node, {}});
    }
    Index::Row& line = found->second;
    // A new row, or a template row whose number was inferred, gets its number written, so the
    // saved sheet states it.
    if (!line.node.attribute("r"))
        line.node.append_attribute("r").set_value(row);

    if (const auto c = line.cells.find(column); c != line.cells.end())
        return c->second;
    const auto next = line.cells.upper_bound(column);
    pugi::xml_node created = next == line.cells.end()
                                 ? line.node.append_child("c")
                                 : line.node.insert_child_before("c", next->second);
    // The reference is written upper-cased as the caller gave it: "b3" becomes "B3".
    created.append_attribute("r").set_value(vb::UCase(cell).c_str());
    line.cells.emplace_hint(next, column, created);
    return created;
}

void Worksheet::SetValue(const std::string& cell, const std::string& value)
{
    const std::string text = XmlText(value);
    pugi::xml_node c = Cell(cell);
    // Every formula, value and inline-string child is removed so that the cell holds only what is
    // written next; its style attribute "s" is left as it is.
    for (const char* name : {"f", "v", "is"})
        while (pugi::xml_node old = Child(c, name))
            c.remove_child(old);
    // The type goes too, so an earlier shared-string or formula type cannot mislabel the new
    // content.
    c.remove_attribute("t");
    // An empty text, or one made only of characters XmlText drops, leaves the cell present and
    // styled but empty.
    if (text.empty())
        return;
    // A number goes in as a bare value without a type: "12.5" is stored as a number, "012" as
    // text.
    if (IsNumber(text)) {
        c.append_child("v").text().set(text.c_str());
        return;
    }
    // Other text goes inline, not into a shared-strings part, so only this sheet's part changes;
    // xml:space="preserve" keeps leading and trailing spaces.
    c.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = c.append_child("is").append_child("t");
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(text.c_str());
}

void Worksheet::Restyle(const std::string& cell, int property, const std::string& value)
{
    pugi::xml_node c = Cell(cell);
    pugi::xml_attribute s = c.attribute("s");
    // A cell without "s" starts from style 0; the derived index is written in every case, adding
    // the attribute when missing.
    const int style = workbook_->DerivedStyle(s ? s.as_int() : 0, property, value);
    if (!s)
        s = c.append_attribute("s");
    s.set_value(style);
}

void Worksheet::SetFontSize(const std::string& cell, double points)
{
    std::ostringstream value;
    // The stream's default format keeps six significant digits: 10.5 gives "10.5", 12 gives "12".
    // This text is also the cache key in DerivedStyle.
    value << points;
    Restyle(cell, FontSize, value.str());
}

void Worksheet::SetFontBold(const std::string& cell, bool bold)
{
    Restyle(cell, FontBold, bold ? "1" : "0");
}

void Worksheet::SetInteriorColor(const std::string& cell, long color)
{
    char argb[9];
    // The low byte of color comes first after the FF alpha and bits above the third byte are
    // masked off: 0x123456 gives "FF563412". argb holds the eight characters and the terminator.
    std::snprintf(argb, sizeof argb, "FF%02lX%02lX%02lX", color & 0xFF, color >> 8 & 0xFF,
                  color >> 16 & 0xFF);
    Restyle(cell, Fill, argb);
}

std::unique_ptr<Workbook> Workbook::Open(const std::string& path, uint64_t partLimit)
{
    std::unique_ptr<Workbook> book(new Workbook);
    book->path_ = path;
    // The whole file is read into bytes_; the Package reads it in place and SaveAs copies it out
    // again.
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path))
        Fail("Le fichier « " + path + " » est introuvable.");
    book->bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    const std::string notWorkbook = "Le fichier « " + path + " » n'est pas un classeur.";
    const Package package(book->bytes_, path, partLimit);
    if (!package.IsOpen())
        Fail(notWorkbook);
    // The package's own relationships ("_rels/.rels") are those of the part "".
    std::string workbookPart;
    // Should several relationships be of type officeDocument, the last one is used.
    for (const Relationship& r : Relationships(package, ""))
        if (r.type == "officeDocument")
            workbookPart = r.target;
    std::string content;
    pugi::xml_document document;
    if (workbookPart.empty() || !package.Read(workbookPart, content) ||
        !ParseXml(content, document))
        Fail(notWorkbook);

    // Relationship ids map to targets so that each sheet's relationship id finds its part; the
    // styles part comes from the same list, the last one if there are several.
    std::map<std::string, std::string> targets;
    for (const Relationship& r : Relationships(package, workbookPart)) {
        targets[r.id] = r.target;
        if (r.type == "styles")
            book->stylesPart_ = r.target;
    }
    for (pugi::xml_node sheet : Child(document.document_element(), "sheets").children()) {
        const auto target = targets.find(Attribute(sheet, "id"));
        // A sheet whose id has no relationship is skipped. Names are keyed upper-cased, so two
        // sheets differing only in case share one key and the later one wins.
        if (LocalName(sheet) == "sheet" && target != targets.end())
            book->sheetParts_[vb::UCase(sheet.attribute("name").value())] = target->second;
    }
    book->styles_ = std::make_unique<pugi::xml_document>();
    // A workbook without any sheet or without a readable styles part is refused whole.
    if (book->sheetParts_.empty() || book->stylesPart_.empty() ||
        !package.Read(book->stylesPart_, content) || !ParseXml(content, *book->styles_))
        Fail(notWorkbook);

    for (const auto& [key, part] : book->sheetParts_) {
        std::string name;
        // The name as written is found again by comparing upper-cased names; among case-colliding
        // names the last spelling is kept.
        for (pugi::xml_node sheet : Child(document.document_element(), "sheets").children())
            if (vb::UCase(sheet.attribute("name").value()) == key)
                name = sheet.attribute("name").value();
        std::unique_ptr<Worksheet> sheet(new Worksheet(*book, name, part));
        // Every sheet is parsed now, before any is used, so one damaged sheet refuses the whole
        // workbook.
        if (!package.Read(part, content) || !ParseXml(content, *sheet->xml_))
            Fail(notWorkbook);
        book->sheets_[key] = std::move(sheet);
    }
    // The Package is destroyed on return; from here on the edits live only in the parsed documents
    // and bytes_ keeps the original package.
    return book;
}

Workbook::~Workbook() = default;

Worksheet& Workbook::Worksheets(const std::string& name)
{
    const auto found = sheets_.find(vb::UCase(name));
    // Lookup ignores case as storage does, and an unknown name raises vb::ErrSubscript rather than
    // 1004.
    if (found == sheets_.end())
        vb::Raise(vb::ErrSubscript);
    return *found->second;
}

int Workbook::DerivedStyle(int style, int property, const std::string& value)
{
    const auto key = std::make_tuple(style, property, value);
    // The cache is keyed by (style, property, value), so one change repeated on many cells of one
    // style adds a single entry: two style-0 cells made bold both get the same new index, 5 when
    // cellXfs held five xf.
    if (const auto found = derived_.find(key); found != derived_.end())
        return found->second;

    pugi::xml_node sheet = styles_->document_element();
    pugi::xml_node xfs = ChildOrNew(sheet, "cellXfs");
    pugi::xml_node model = NthChild(xfs, "xf", style);
    // A style out of range is derived from the first xf; with no xf at all, a bare xf is appended.
    if (!model)
        model = NthChild(xfs, "xf", 0);
    auto [xf, index] = AppendTo(xfs, "xf", model);

    if (property == Fill) {
        pugi::xml_node fills = ChildOrNew(sheet, "fills");
        // Each colour change adds a fresh solid fill even when an equal fill already exists;
        // fgColor carries the ARGB text.
        auto [fill, fillId] = AppendTo(fills, "fill", pugi::xml_node());
        pugi::xml_node pattern = fill.append_child("patternFill");
        pattern.append_attribute("patternType").set_value("solid");
        pattern.append_child("fgColor").append_attribute("rgb").set_value(value.c_str());
        pattern.append_child("bgColor").append_attribute("indexed").set_value(64);
        (xf.attribute("fillId") ? xf.attribute("fillId") : xf.append_attribute("fillId"))
            .set_value(fillId);
        (xf.attribute("applyFill") ? xf.attribute("applyFill") : xf.append_attribute("applyFill"))
            .set_value(1);
    } else {
        pugi::xml_node fonts = ChildOrNew(sheet, "fonts");
        // A missing fontId counts as font 0; the font is copied, so other styles sharing it keep
        // their look.
        const int fontId = xf.attribute("fontId").as_int(0);
        auto [font, newId] = AppendTo(fonts, "font", NthChild(fonts, "font", fontId));
        if (property == FontSize) {
            pugi::xml_node size = ChildOrNew(font, "sz");
            (size.attribute("val") ? size.attribute("val") : size.append_attribute("val"))
                .set_value(value.c_str());
        } else {
            // Every "b" is removed before one is added at the front, so a font marked bold twice
            // ends with a single mark, or none when value is "0".
            while (pugi::xml_node bold = Child(font, "b"))
                font.remove_child(bold);
            if (value == "1")
                font.prepend_child("b");
        }
        (xf.attribute("fontId") ? xf.attribute("fontId") : xf.append_attribute("fontId"))
            .set_value(newId);
        (xf.attribute("applyFont") ? xf.attribute("applyFont") : xf.append_attribute("applyFont"))
            .set_value(1);
    }
    // Tells SaveAs to write the styles part; a cache hit returns above without setting it, as it
    // changes nothing.
    stylesChanged_ = true;
    derived_[key] = index;
    return index;
}

void Workbook::SaveAs(const std::string& path)
{
    const std::string cannotWrite = "Impossible d'enregistrer le classeur « " + path + " ».";
    // mkstemp fills in the six X and creates the file beside the target, so the final rename stays
    // within one filesystem and replaces the target in one step.
    std::string pattern = path + ".XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        Fail(cannotWrite);
    const std::string temporary = pattern;
    // The original bytes are written unchanged and the archive is then edited in place, so parts
    // not replaced are carried over as they were.
    const bool written =
        ::write(descriptor, bytes_.data(), bytes_.size()) == ssize_t(bytes_.size());
    ::close(descriptor);

    // The new parts' texts live until the archive is closed, which reads them.
    std::vector<std::pair<std::string, std::string>> parts;
    // Every sheet part is rewritten, edited or not; the styles part only after a derived style was
    // added.
    for (const auto& [key, sheet] : sheets_)
        parts.emplace_back(sheet->part_, Serialize(*sheet->xml_));
    if (stylesChanged_)
        parts.emplace_back(stylesPart_, Serialize(*styles_));

    bool saved = written;
    int error = 0;
    zip_t* archive = saved ? zip_open(temporary.c_str(), 0, &error) : nullptr;
    saved = archive != nullptr;
    for (const auto& [part, text] : parts) {
        if (!saved)
            break;
        const zip_int64_t index = zip_name_locate(archive, part.c_str(), 0);
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        saved =
            index >= 0 && source && zip_file_replace(archive, zip_uint64_t(index), source, 0) == 0;
        // A source that zip_file_replace took belongs to the archive; one it did not take is freed
        // here.
        if (!saved && source)
            zip_source_free(source);
    }
    if (archive) {
        // An archive that could not be closed is discarded still, which frees its file.
        if (!saved || zip_close(archive) != 0) {
            saved = false;
            zip_discard(archive);
        }
    }
    std::error_code ignored;
    if (saved) {
        // rename replaces a file already at path.
        std::filesystem::rename(temporary, path, ignored);
        saved = !ignored;
    }
    if (!saved) {
        // Any failure after the temporary file exists removes it before raising 1004.
        std::filesystem::remove(temporary, ignored);
        Fail(cannotWrite);
    }
    // mkstemp makes the file readable by its owner only; a saved workbook is an ordinary file.
    std::filesystem::permissions(
        path,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        ignored);
}

} // namespace workbook
