#include "platform/report/Layout.h"

#include "platform/ado/Text.h"
#include "platform/report/Ean13.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/win/FileSearch.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

constexpr double A4Width = 2100;
constexpr double A4Height = 2970;
constexpr double RowHeight = 50;
constexpr double TextSize = 32;
constexpr double MinTextSize = 24;
constexpr double TitleSize = 60;
constexpr double TitleHeight = 80;
constexpr double TitleTwoLines = 120;
constexpr double ChartHeight = 900;
constexpr const char* FontFamily = "DejaVu Sans";

// An item of a kind and place, its other members as an item starts.
Item Shape(Item::Kind kind, const QRectF& rect)
{
    Item item;
    item.kind = kind;
    item.rect = rect;
    return item;
}

// align takes Qt's alignments and text flags, as the painter's drawText does.
Item TextItem(const QRectF& rect, const QString& text, double size, bool bold,
              int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    Item item = Shape(Item::Text, rect);
    item.text = text;
    item.size = size;
    item.bold = bold;
    item.align = align;
    return item;
}

QFont FontOf(double size, bool bold)
{
    QFont font(FontFamily);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures, so that "fi" stays two letters in the PDF's text, as searches and copies
    // expect.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A text wider than its box is written smaller, down to three quarters of its size, so that it
// keeps its end (a size, a model); only a longer one is cut.
Item Fitted(Item item)
{
    const double width = item.rect.width();
    const double needed = QFontMetricsF(FontOf(item.size, item.bold)).horizontalAdvance(item.text);
    if (needed > width)
        item.size = std::max(std::floor(item.size * MinTextSize / TextSize),
                             std::floor(item.size * width / needed));
    item.text =
        QFontMetricsF(FontOf(item.size, item.bold)).elidedText(item.text, Qt::ElideRight, width);
    return item;
}

// The report's title across the page. A title wider than the page is written smaller, down to
// three quarters of its size, then over two lines, smaller again if need be, down to half its
// size; a title still longer takes the lines it needs, so that it always reads whole.
Item Title(const QRectF& rect, const QString& text)
{
    Item item = TextItem(rect, text, TitleSize, true, Qt::AlignHCenter | Qt::AlignVCenter);
    const double width = rect.width();
    const double needed = QFontMetricsF(FontOf(TitleSize, true)).horizontalAdvance(text);
    if (needed <= width)
        return item;
    item.size = std::floor(TitleSize * width / needed);
    if (item.size >= TitleSize * 3 / 4)
        return item;
    item.align |= Qt::TextWordWrap;
    QRectF bounds;
    for (item.size = TitleSize * 3 / 4; item.size >= TitleSize / 2; --item.size) {
        bounds = QFontMetricsF(FontOf(item.size, true))
                     .boundingRect(QRectF(0, 0, width, A4Height), item.align, text);
        if (bounds.height() <= TitleTwoLines && bounds.width() <= width)
            break;
    }
    item.size = std::max(item.size, TitleSize / 2);
    item.rect.setHeight(std::max(TitleTwoLines, std::ceil(bounds.height())));
    return item;
}

double Number(const vb::Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return 0;
    try {
        return vb::CDbl(v);
    } catch (const vb::Error&) {
        return 0;
    }
}

// The text of a value; a binary value (a picture) has none.
std::string Plain(const vb::Variant& v)
{
    if (v.IsNull() || v.IsEmpty() || v.Type() == vb::VarType::Bytes)
        return {};
    return vb::CStr(v);
}

QString Text(const vb::Variant& v)
{
    return QString::fromStdString(Plain(v));
}

bool IsNumber(const vb::Variant& v)
{
    switch (v.Type()) {
    case vb::VarType::Boolean:
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Single:
    case vb::VarType::Double:
    case vb::VarType::Currency:
        return true;
    default:
        return false;
    }
}

// Null first, then numbers and dates by value, texts in French order. A number that is no
// number (infinity times 0 in a computed field) comes after every other number, all of them
// together: compared as doubles it would equal every number and join its neighbours' groups.
int CompareValues(const vb::Variant& a, const vb::Variant& b)
{
    const bool na = a.IsNull() || a.IsEmpty(), nb = b.IsNull() || b.IsEmpty();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (a.Type() == vb::VarType::Date && b.Type() == vb::VarType::Date)
        return a.DateValue() < b.DateValue() ? -1 : (b.DateValue() < a.DateValue() ? 1 : 0);
    if (IsNumber(a) && IsNumber(b)) {
        const double x = Number(a), y = Number(b);
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return ado::CompareText(Plain(a), Plain(b));
}

// The number of each of a column's values, as sums, products and filters read them.
std::vector<double> NumbersOf(const DataColumn& column)
{
    std::vector<double> numbers;
    numbers.reserve(column.values.size());
    for (const vb::Variant& v : column.values)
        numbers.push_back(Number(v));
    return numbers;
}

// The rank of each value in the order of CompareValues; values that compare equal share theirs.
std::vector<uint32_t> RanksOf(const std::vector<vb::Variant>& values)
{
    std::vector<uint32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return CompareValues(values[a], values[b]) < 0;
    });
    std::vector<uint32_t> ranks(values.size());
    uint32_t rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && CompareValues(values[order[k - 1]], values[order[k]]) != 0)
            ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

// A key the rows are sorted on: the rank of each row's value.
struct SortKey
{
    const DataColumn* column;
    std::vector<uint32_t> ranks; // per value of the column

    uint32_t Of(uint32_t row) const { return ranks[column->ids[row]]; }
};

// Sorts the rows on their keys, the first key first, rows of equal keys staying in their order:
// a stable counting sort per key, from the last key to the first.
void SortRows(std::vector<uint32_t>& rows, const std::vector<SortKey>& keys)
{
    std::vector<uint32_t> sorted(rows.size());
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        const uint32_t top =
            key->ranks.empty() ? 0 : *std::max_element(key->ranks.begin(), key->ranks.end()) + 1;
        std::vector<size_t> next(static_cast<size_t>(top) + 1, 0);
        for (uint32_t row : rows)
            ++next[key->Of(row) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        for (uint32_t row : rows)
            sorted[next[key->Of(row)]++] = row;
        rows.swap(sorted);
    }
}

// The detail rows with their looked-up and computed fields: the detail table's columns, then
// those the report adds; and the rows the filter keeps, in the table's order.
struct Rows
{
    std::vector<const DataColumn*> columns;
    std::vector<std::unique_ptr<DataColumn>> added;
    std::vector<uint32_t> kept;

    int Column(const QString& name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    const DataColumn& ColumnNamed(const QString& name) const
    {
        return *columns[static_cast<size_t>(Column(name))];
    }
    const vb::Variant& Value(uint32_t row, int column) const
    {
        return columns[static_cast<size_t>(column)]->At(row);
    }
    DataColumn& Add(const QString& name)
    {
        added.push_back(std::make_unique<DataColumn>());
        added.back()->name = name;
        columns.push_back(added.back().get());
        return *added.back();
    }
};

bool Passes(const QString& op, double a, double b)
{
    return op == "="    ? a == b
           : op == "<>" ? a != b
           : op == "<"  ? a < b
           : op == "<=" ? a <= b
           : op == ">"  ? a > b
                        : a >= b;
}

Rows DetailRows(const Definition& d, const Tables& tables)
{
    const DataTable& detail = tables.at(d.PositionOf(TableRole::Detail));
    const size_t count = detail.RowCount();
    Rows out;
    for (int c = 0; c < detail.ColumnCount(); ++c)
        out.columns.push_back(&detail.ColumnAt(c));
    for (const LookupDef& l : d.lookups) {
        const DataTable& table = tables.at(l.table);
        const int to = table.Column(l.to);
        // The first row of each key.
        std::map<QString, size_t> index;
        for (size_t r = 0; r < table.RowCount(); ++r)
            index.emplace(Text(table.Value(r, to)).toUpper(), r);
        const DataColumn& from = out.ColumnNamed(l.from);
        constexpr size_t None = SIZE_MAX;
        std::vector<size_t> match; // the row found for each value of the field looked up from
        match.reserve(from.values.size());
        for (const vb::Variant& v : from.values) {
            const auto it = index.find(Text(v).toUpper());
            match.push_back(it == index.end() ? None : it->second);
        }
        for (const QString& f : l.fields) {
            const DataColumn& source = table.ColumnAt(table.Column(f));
            DataColumn& column = out.Add(f);
            column.values = source.values;
            const auto null = static_cast<uint32_t>(column.values.size());
            column.values.push_back(vb::Variant::Null());
            column.ids.reserve(count);
            for (size_t r = 0; r < count; ++r) {
                const size_t found = match[from.ids[r]];
                column.ids.push_back(found == None ? null : source.ids[found]);
            }
        }
    }
    for (const ComputedDef& c : d.computed) {
        std::vector<std::pair<const DataColumn*, std::vector<double>>> factors;
        for (const QString& f : c.product) {
            const DataColumn& factor = out.ColumnNamed(f);
            factors.emplace_back(&factor, NumbersOf(factor));
        }
        DataColumn& column = out.Add(c.name);
        column.ids.reserve(count);
        ColumnBuilder builder(column);
        for (size_t r = 0; r < count; ++r) {
            double value = 1;
            for (const auto& [factor, numbers] : factors)
                value *= numbers[factor->ids[r]];
            builder.Add(vb::Variant(value));
        }
    }
    struct Test
    {
        const FilterDef* filter;
        const DataColumn* field;
        std::vector<double> numbers;
        const DataColumn* field2;
        std::vector<double> numbers2;
    };
    std::vector<Test> tests;
    for (const FilterDef& f : d.filter) {
        const DataColumn& field = out.ColumnNamed(f.field);
        const DataColumn* field2 = f.field2.isEmpty() ? nullptr : &out.ColumnNamed(f.field2);
        tests.push_back({&f, &field, NumbersOf(field), field2,
                         field2 ? NumbersOf(*field2) : std::vector<double>()});
    }
    out.kept.reserve(count);
    for (uint32_t r = 0; r < count; ++r) {
        const bool keep = std::all_of(tests.begin(), tests.end(), [&](const Test& t) {
            const double a = t.numbers[t.field->ids[r]];
            const double b = t.field2 ? t.numbers2[t.field2->ids[r]] : *t.filter->value;
            return Passes(t.filter->op, a, b);
        });
        if (keep)
            out.kept.push_back(r);
    }
    return out;
}

// The value that groups a row: the month of a date for a group by month, the value itself
// otherwise.
vb::Variant GroupKey(const GroupDef& g, const vb::Variant& value)
{
    if (!g.byMonth)
        return value;
    if (value.Type() != vb::VarType::Date)
        return vb::Variant::Null();
    const vb::Date date = value.DateValue();
    return vb::Variant(static_cast<int32_t>(vb::Year(date) * 100 + vb::Month(date)));
}

QString GroupLabel(const GroupDef& g, const vb::Variant& value, Format format)
{
    if (!g.byMonth)
        return FormatValue(value, format);
    if (value.Type() != vb::VarType::Date)
        return {};
    const vb::Date date = value.DateValue();
    return QString::fromStdString(vb::MonthName(vb::Month(date))) + " " +
           QString::number(vb::Year(date));
}

// The format of a field: its column's, or money for sums of fields that are not shown.
Format FormatOfField(const Definition& d, const QString& field, Format otherwise)
{
    for (const ColumnDef& c : d.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.format;
    return otherwise;
}

// What every page shares: its size and margins, the columns' places, the heading (the company,
// the title, the period) and the column titles.
class Frame
{
public:
    Frame(const Definition& d, const Tables& tables) : d_(d)
    {
        size_ = d.landscape ? QSizeF(A4Height, A4Width) : QSizeF(A4Width, A4Height);
        margin_ = d.margins * 10;
        const double usable = size_.width() - 2 * margin_;
        double total = 0;
        for (const ColumnDef& c : d.columns)
            total += c.width * 10;
        const double scale = total > usable ? usable / total : 1;
        double x = margin_;
        for (const ColumnDef& c : d.columns) {
            x_.push_back(x);
            widths_.push_back(c.width * 10 * scale);
            x += c.width * 10 * scale;
        }
        QString title, period;
        QStringList company;
        if (const int h = d.PositionOf(TableRole::Heading)) {
            const DataTable& t = tables.at(h);
            if (t.RowCount() > 0) {
                title = Text(t.Value(0, t.Column("Titre")));
                period = Text(t.Value(0, t.Column("Periode")));
            }
        }
        if (const int c = d.PositionOf(TableRole::Company)) {
            const DataTable& t = tables.at(c);
            if (t.RowCount() > 0) {
                auto field = [&](const char* name) {
                    const int i = t.Column(name);
                    return i < 0 ? QString() : Text(t.Value(0, i)).trimmed();
                };
                company << field("Nom") << field("Adresse")
                        << (field("CodePostal") + " " + field("Ville")).trimmed();
                QString phones;
                if (!field("Tel").isEmpty())
                    phones = "Tél. " + field("Tel");
                if (!field("Fax").isEmpty())
                    phones += (phones.isEmpty() ? "" : "   ") + QString("Fax ") + field("Fax");
                company << phones;
                company.removeAll(QString());
            }
        }
        if (title.isEmpty())
            title = d.title;
        if (!d.grid) {
            top_ = Heading(heading_, company, title, period, false);
            topWithTitles_ = Heading(headingWithTitles_, company, title, period, true);
        }
    }

    QSizeF Size() const { return size_; }
    double Margin() const { return margin_; }
    double Width() const { return size_.width() - 2 * margin_; }
    double Bottom() const { return size_.height() - margin_ - 60; }

    // The heading of a new page; the column titles head pages of lines only.
    const std::vector<Item>& Heading(bool columnTitles) const
    {
        return columnTitles ? headingWithTitles_ : heading_;
    }
    // Where the lines of a new page start, below its heading.
    double Top(bool columnTitles) const { return columnTitles ? topWithTitles_ : top_; }

    Item Cell(size_t column, double y, const QString& text, bool bold) const
    {
        const Format f = d_.columns[column].format;
        const bool right = f == Format::Money || f == Format::Quantity;
        const QRectF rect(x_[column] + 5, y, widths_[column] - 10, RowHeight);
        return Fitted(TextItem(rect, text, TextSize, bold,
                               (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }

private:
    double Heading(std::vector<Item>& items, const QStringList& company, const QString& title,
                   const QString& period, bool columnTitles) const
    {
        double y = margin_;
        const double width = Width();
        for (qsizetype i = 0; i < company.size(); ++i) {
            items.push_back(TextItem(QRectF(margin_, y, width, i == 0 ? 50 : 40), company[i],
                                     i == 0 ? 40.0 : 30.0, i == 0));
            y += i == 0 ? 50 : 40;
        }
        y += 30;
        if (!title.isEmpty()) {
            items.push_back(Title(QRectF(margin_, y, width, TitleHeight), title));
            y += items.back().rect.height();
        }
        if (!period.isEmpty()) {
            items.push_back(TextItem(QRectF(margin_, y, width, 50), period, 35, false,
                                     Qt::AlignHCenter | Qt::AlignVCenter));
            y += 50;
        }
        y += 30;
        if (columnTitles) {
            for (size_t i = 0; i < d_.columns.size(); ++i)
                items.push_back(Cell(i, y, d_.columns[i].title, true));
            y += RowHeight;
            items.push_back(Shape(Item::Line, QRectF(margin_, y, width, 0)));
            y += 15;
        }
        return y;
    }

    const Definition& d_;
    QSizeF size_;
    double margin_ = 120;
    std::vector<double> x_, widths_;
    std::vector<Item> heading_, headingWithTitles_;
    double top_ = 0, topWithTitles_ = 0;
};

QString Fill(const QString& line, const Rows& rows, uint32_t row)
{
    QString out;
    qsizetype i = 0;
    while (i < line.size()) {
        const qsizetype open = line.indexOf('{', i);
        const qsizetype close = open < 0 ? -1 : line.indexOf('}', open);
        if (close < 0) {
            out += line.mid(i);
            break;
        }
        out += line.mid(i, open - i);
        const QString placeholder = line.mid(open + 1, close - open - 1);
        const QString format = placeholder.section(':', 1);
        const Format f = format == "date"       ? Format::Date
                         : format == "datetime" ? Format::DateTime
                         : format == "money"    ? Format::Money
                         : format == "quantity" ? Format::Quantity
                                                : Format::Text;
        out += FormatValue(rows.Value(row, rows.Column(placeholder.section(':', 0, 0))), f);
        i = close + 1;
    }
    return out;
}

QImage PictureOf(const PictureDef& p, const vb::Variant& value, const QString& folder)
{
    QImage image;
    if (p.bytes) {
        if (value.Type() == vb::VarType::Bytes) {
            const std::vector<uint8_t>& bytes = value.BytesValue();
            image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG");
        } else if (value.Type() == vb::VarType::String) {
            const std::string& bytes = value.StringValue();
            image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                               static_cast<int>(bytes.size()), "JPEG");
        }
        return image;
    }
    const QString name = p.prefix + Text(value).trimmed() + p.suffix;
    if (Text(value).trimmed().isEmpty())
        return image;
    if (auto path = win::FindFileIgnoringCase(folder.toStdString(), name.toStdString()))
        image.load(QString::fromStdString(*path));
    return image;
}

// What a list places on its pages, one after the other; each takes the room it needs on the
// page, or starts the next one.
struct Block
{
    enum Kind : uint8_t { Caption, Row, Total, Rule, Chart };
    uint32_t at = 0; // a row for a caption or a line, the total's index for a total
    Kind kind = Row;
    uint8_t level = 0; // the group of a caption
};

// A totals line: the group level it closes (-1 for the report's totals), its sums and rows.
struct Total
{
    QString label;
    int level = -1;
    std::vector<double> values;
    size_t rows = 0;
};

// Where a page starts: its first block, and whether the column titles head it.
struct PageStart
{
    size_t block = 0;
    bool columnTitles = true;
};

} // namespace

struct Layout::Plan
{
    Plan(const Definition& definition, std::shared_ptr<const Tables> data, const QString& folder)
        : d(definition), tables(std::move(data)), pictureFolder(folder),
          rows(DetailRows(d, *tables)), frame(d, *tables)
    {
        if (d.grid)
            PlaceLabels();
        else
            PlaceList();
    }

    void PlaceList();
    void PlaceLabels();
    void Place(Block block, bool titled = true);
    // The sums of fields over the rows of the order from `from` to `to`, added in that order.
    std::vector<double> Sums(const QStringList& fields, const std::vector<uint32_t>& order,
                             size_t from, size_t to);
    Page ListPage(int index) const;
    Page LabelPage(int index) const;
    double Emit(Page& page, const Block& block, double y) const;
    QString GroupLabelOf(size_t level, uint32_t row) const;

    const Definition d;
    const std::shared_ptr<const Tables> tables;
    const QString pictureFolder;
    const Rows rows;
    const Frame frame;
    int pageCount = 1;

    // A list: the groups' fields, the printed columns' fields (in the rows), what is placed,
    // the totals and bars, and where each page starts.
    std::vector<int> groupColumns;
    std::vector<int> columns;
    std::vector<Block> blocks;
    std::vector<Total> totals;
    std::vector<std::pair<QString, double>> bars;
    std::vector<PageStart> starts;
    double y = 0; // where the next block goes while the list is placed
    std::map<int, std::vector<double>> numbers; // the numbers of the summed columns

    // A label sheet: the rows in their order.
    std::vector<uint32_t> order;
};

void Layout::Plan::Place(Block block, bool titled)
{
    double room = RowHeight, advance = RowHeight;
    switch (block.kind) {
    case Block::Caption:
        room = RowHeight * 3;
        break;
    case Block::Row:
        break;
    case Block::Total:
        advance = RowHeight + 10;
        break;
    case Block::Rule:
        room = RowHeight + 20;
        advance = 15;
        break;
    case Block::Chart:
        room = ChartHeight + 120;
        advance = ChartHeight + (d.chart->title.isEmpty() ? 0 : 70);
        break;
    }
    if (y + room > frame.Bottom()) {
        starts.push_back({blocks.size(), titled});
        y = frame.Top(titled);
    }
    blocks.push_back(block);
    y += advance;
}

std::vector<double> Layout::Plan::Sums(const QStringList& fields,
                                       const std::vector<uint32_t>& rowsInOrder, size_t from,
                                       size_t to)
{
    std::vector<double> sums;
    for (const QString& f : fields) {
        const int c = rows.Column(f);
        auto it = numbers.find(c);
        if (it == numbers.end())
            it = numbers.emplace(c, NumbersOf(*rows.columns[static_cast<size_t>(c)])).first;
        const std::vector<double>& values = it->second;
        const ValueIds& ids = rows.columns[static_cast<size_t>(c)]->ids;
        double s = 0;
        for (size_t i = from; i < to; ++i)
            s += values[ids[rowsInOrder[i]]];
        sums.push_back(s);
    }
    return sums;
}

QString Layout::Plan::GroupLabelOf(size_t level, uint32_t row) const
{
    const GroupDef& g = d.groups[level];
    return GroupLabel(g, rows.Value(row, groupColumns[level]),
                      FormatOfField(d, g.field, Format::Text));
}

void Layout::Plan::PlaceList()
{
    // The rows in their order: the groups first (what orders a level's groups, when the level
    // has it, then its key), then the sort fields.
    std::vector<SortKey> keys;
    std::vector<size_t> groupKeys;
    for (const GroupDef& g : d.groups) {
        groupColumns.push_back(rows.Column(g.field));
        if (!g.order.isEmpty()) {
            const DataColumn& by = rows.ColumnNamed(g.order);
            keys.push_back({&by, RanksOf(by.values)});
        }
        const DataColumn& field = rows.ColumnNamed(g.field);
        std::vector<vb::Variant> groupKeysOfValues;
        groupKeysOfValues.reserve(field.values.size());
        for (const vb::Variant& v : field.values)
            groupKeysOfValues.push_back(GroupKey(g, v));
        groupKeys.push_back(keys.size());
        keys.push_back({&field, RanksOf(groupKeysOfValues)});
    }
    for (const QString& f : d.sort) {
        const DataColumn& field = rows.ColumnNamed(f);
        keys.push_back({&field, RanksOf(field.values)});
    }
    std::vector<uint32_t> sorted = rows.kept;
    SortRows(sorted, keys);
    for (const ColumnDef& c : d.columns)
        columns.push_back(rows.Column(c.field));

    // The first page is there before anything is placed, headed by the column titles.
    starts.push_back({0, true});
    y = frame.Top(true);
    const size_t levels = d.groups.size();
    std::vector<size_t> groupStart(levels, 0);
    const size_t count = sorted.size();
    for (size_t i = 0; i <= count; ++i) {
        // The first level whose key changes here; every level under it closes and opens again.
        size_t level = levels;
        for (size_t g = 0; g < levels; ++g) {
            const SortKey& key = keys[groupKeys[g]];
            if (i == 0 || i == count || key.Of(sorted[i]) != key.Of(sorted[i - 1])) {
                level = g;
                break;
            }
        }
        if (i > 0) {
            for (size_t g = levels; g-- > level;) {
                const GroupDef& group = d.groups[g];
                // The spelling of its caption, the group's first row, when its rows' keys differ
                // only in case.
                const QString name = GroupLabelOf(g, sorted[groupStart[g]]);
                if (!group.sums.isEmpty() || group.count) {
                    totals.push_back({"Total " + name, static_cast<int>(g),
                                      Sums(group.sums, sorted, groupStart[g], i),
                                      i - groupStart[g]});
                    Place({static_cast<uint32_t>(totals.size() - 1), Block::Total});
                }
                if (g == 0 && d.chart)
                    bars.emplace_back(name, Sums({d.chart->sum}, sorted, groupStart[g], i)[0]);
            }
        }
        if (i == count)
            break;
        for (size_t g = level; g < levels; ++g) {
            groupStart[g] = i;
            Place({sorted[i], Block::Caption, static_cast<uint8_t>(g)});
        }
        Place({sorted[i], Block::Row});
    }
    if (d.totals) {
        Place({0, Block::Rule});
        totals.push_back({d.totals->label, -1, Sums(d.totals->sums, sorted, 0, count), count});
        Place({static_cast<uint32_t>(totals.size() - 1), Block::Total});
    }
    if (d.chart)
        Place({0, Block::Chart}, false);
    pageCount = static_cast<int>(starts.size());
}

void Layout::Plan::PlaceLabels()
{
    std::vector<SortKey> keys;
    for (const QString& f : d.sort) {
        const DataColumn& field = rows.ColumnNamed(f);
        keys.push_back({&field, RanksOf(field.values)});
    }
    order = rows.kept;
    SortRows(order, keys);
    const size_t perPage = static_cast<size_t>(d.grid->rows) * d.grid->columns;
    pageCount = std::max<int>(1, static_cast<int>((order.size() + perPage - 1) / perPage));
}

double Layout::Plan::Emit(Page& page, const Block& block, double y) const
{
    auto add = [&](Item item) { page.items.push_back(std::move(item)); };
    switch (block.kind) {
    case Block::Caption:
        add(TextItem(QRectF(frame.Margin() + 5, y, frame.Width(), RowHeight),
                     d.groups[block.level].label + GroupLabelOf(block.level, block.at), TextSize,
                     true));
        return y + RowHeight;
    case Block::Row:
        for (size_t c = 0; c < columns.size(); ++c)
            add(frame.Cell(c, y, FormatValue(rows.Value(block.at, columns[c]), d.columns[c].format),
                           false));
        return y + RowHeight;
    case Block::Total: {
        // Its label in the first column, each sum under its column (or after the label when
        // the field is not shown), the count when asked.
        const Total& total = totals[block.at];
        const QStringList& sums = total.level < 0 ? d.totals->sums : d.groups[total.level].sums;
        const bool count = total.level < 0 ? d.totals->count : d.groups[total.level].count;
        QString extra;
        for (qsizetype s = 0; s < sums.size(); ++s) {
            const Format f = FormatOfField(d, sums[s], Format::Money);
            const QString text = FormatValue(vb::Variant(total.values[static_cast<size_t>(s)]), f);
            bool placed = false;
            for (size_t c = 1; c < d.columns.size(); ++c) {
                if (d.columns[c].field.compare(sums[s], Qt::CaseInsensitive) == 0) {
                    add(frame.Cell(c, y, text, true));
                    placed = true;
                }
            }
            if (!placed)
                extra += "   " + sums[s] + " : " + text;
        }
        QString first = total.label + extra;
        if (count)
            first += "   (" + QString::number(total.rows) + ")";
        add(TextItem(QRectF(frame.Margin() + 5, y, 1400, RowHeight), first, TextSize, true));
        return y + RowHeight + 10;
    }
    case Block::Rule:
        add(Shape(Item::Line, QRectF(frame.Margin(), y, frame.Width(), 0)));
        return y + 15;
    case Block::Chart: {
        const double left = frame.Margin(), width = frame.Width();
        if (!d.chart->title.isEmpty()) {
            add(TextItem(QRectF(left, y, width, 60), d.chart->title, 40, true,
                         Qt::AlignHCenter | Qt::AlignVCenter));
            y += 70;
        }
        double top = 0;
        for (const auto& bar : bars)
            top = std::max(top, bar.second);
        const double base = y + ChartHeight - 120; // room below the bars for the labels
        const double slot = bars.empty() ? width : width / static_cast<double>(bars.size());
        const Format f = FormatOfField(d, d.chart->sum, Format::Money);
        for (size_t i = 0; i < bars.size(); ++i) {
            const double x = left + slot * static_cast<double>(i);
            const double h = top > 0 ? (ChartHeight - 220) * bars[i].second / top : 0;
            add(Shape(Item::Bar, QRectF(x + slot * 0.15, base - h, slot * 0.7, h)));
            add(TextItem(QRectF(x, base - h - 45, slot, 40),
                         FormatValue(vb::Variant(bars[i].second), f), 24, false,
                         Qt::AlignHCenter | Qt::AlignVCenter));
            add(TextItem(QRectF(x, base + 10, slot, 90), bars[i].first, 24, false,
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap));
        }
        add(Shape(Item::Line, QRectF(left, base, width, 0)));
        return y + ChartHeight;
    }
    }
    return y;
}

Page Layout::Plan::ListPage(int index) const
{
    const PageStart& start = starts[static_cast<size_t>(index)];
    Page page;
    page.items = frame.Heading(start.columnTitles);
    double at = frame.Top(start.columnTitles);
    const size_t end = static_cast<size_t>(index) + 1 < starts.size()
                           ? starts[static_cast<size_t>(index) + 1].block
                           : blocks.size();
    for (size_t b = start.block; b < end; ++b)
        at = Emit(page, blocks[b], at);
    page.items.push_back(
        TextItem(QRectF(0, frame.Size().height() - d.margins * 10 - 40, frame.Size().width(), 40),
                 QString("Page %1 / %2").arg(index + 1).arg(pageCount), 28, false,
                 Qt::AlignHCenter | Qt::AlignVCenter));
    return page;
}

Page Layout::Plan::LabelPage(int index) const
{
    Page page;
    auto add = [&](Item item) { page.items.push_back(std::move(item)); };
    const GridDef& g = *d.grid;
    const LabelDef& label = *d.label;
    const size_t perPage = static_cast<size_t>(g.rows) * g.columns;
    const size_t first = static_cast<size_t>(index) * perPage;
    for (size_t i = first; i < std::min(order.size(), first + perPage); ++i) {
        const int slot = static_cast<int>(i - first);
        const uint32_t row = order[i];
        const QRectF box((g.left + (slot % g.columns) * g.pitchX) * 10,
                         (g.top + (slot / g.columns) * g.pitchY) * 10, g.width * 10, g.height * 10);
        const QRectF text = box.adjusted(30, 30, -30, -30);
        // The lines run across the whole label, so that a designation reads whole; the picture
        // takes the room below them.
        double y = text.top();
        for (qsizetype l = 0; l < label.lines.size(); ++l) {
            add(Fitted(TextItem(QRectF(text.left(), y, text.width(), 45),
                                Fill(label.lines[l], rows, row), l == 0 ? 36.0 : 30.0, l == 0)));
            y += 45;
        }
        if (label.picture) {
            const QImage image = PictureOf(
                *label.picture, rows.Value(row, rows.Column(label.picture->field)), pictureFolder);
            const QRectF area(text.left(), y + 10, text.width(), text.bottom() - y - 10);
            if (!image.isNull() && area.height() > 0) {
                Item picture = Shape(Item::Picture, area);
                picture.size = 0;
                picture.align = 0;
                picture.image = image;
                add(std::move(picture));
            }
        }
        if (!label.barcode.isEmpty()) {
            const auto digits = Ean13Digits(Text(rows.Value(row, rows.Column(label.barcode))));
            const double h = std::max(80.0, text.bottom() - y - 10);
            if (digits) {
                Item barcode = Shape(Item::Barcode, QRectF(text.left(), text.bottom() - h,
                                                           std::min(text.width(), 500.0), h));
                barcode.text = *digits;
                add(std::move(barcode));
            }
        }
    }
    return page;
}

QString FormatValue(const vb::Variant& value, Format format)
{
    if (value.IsNull() || value.IsEmpty())
        return {};
    try {
        switch (format) {
        case Format::Date:
            return QString::fromStdString(vb::Format(value, "Short Date"));
        case Format::DateTime:
            return QString::fromStdString(vb::Format(value, "dd/mm/yyyy hh:nn"));
        case Format::Money:
            return QString::fromStdString(vb::Format(vb::Variant(Number(value)), "#,##0.00"));
        case Format::Quantity:
            return QString::fromStdString(vb::Format(vb::Variant(Number(value)), "0"));
        case Format::Text:
            break;
        }
    } catch (const vb::Error&) {
    }
    return Text(value);
}

Layout::Layout() = default;

Layout::Layout(const Definition& definition, std::shared_ptr<const Tables> tables,
               const QString& pictureFolder)
    : plan_(std::make_shared<const Plan>(definition, std::move(tables), pictureFolder))
{
}

QSizeF Layout::Size() const
{
    return plan_ ? plan_->frame.Size() : QSizeF();
}

int Layout::PageCount() const
{
    return plan_ ? plan_->pageCount : 0;
}

Page Layout::PageAt(int index) const
{
    if (!plan_ || index < 0 || index >= plan_->pageCount)
        return {};
    return plan_->d.grid ? plan_->LabelPage(index) : plan_->ListPage(index);
}

void PaintPage(QPainter& painter, const Page& page)
{
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Text:
            painter.setFont(FontOf(item.size, item.bold));
            painter.setPen(Qt::black);
            painter.drawText(item.rect, item.align, item.text);
            break;
        case Item::Line:
            painter.setPen(QPen(Qt::black, 3));
            painter.drawLine(item.rect.topLeft(), item.rect.topRight());
            break;
        case Item::Bar:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(70, 110, 170));
            painter.drawRect(item.rect);
            break;
        case Item::Picture: {
            const QSizeF fitted =
                QSizeF(item.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(item.rect.topLeft(), fitted), item.image);
            break;
        }
        case Item::Barcode:
            DrawEan13(painter, item.rect, item.text);
            break;
        }
    }
}

} // namespace report
