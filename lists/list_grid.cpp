#include "lists/list_grid.h"

#include "data/session.h"
#include "data/table_keys.h"
#include "data/table_rows.h"
#include "data/values.h"
#include "lists/list_table.h"
#include "lists/trail_list.h"
#include "platform/grid_source.h"

#include <QHash>
#include <array>
#include <memory>
#include <utility>

namespace listgrid {

namespace {

struct Caption
{
    QString text;
    int width = 0; // 0: the default width
};

// Room for the longest date text, "2012年12月31日"; the grid's default width cuts it.
constexpr int kDateWidth = 270;
// Room for a whole account number: ten digits as the loan form makes them, twelve when the
// six-digit subject code stands above the last six digits.
constexpr int kAccountWidth = 270;

// Columns 1 to 20 of the standard list.
const std::array<Caption, 20>& standardCaptions()
{
    static const std::array<Caption, 20> captions = {{
        {QStringLiteral("科目"), kAccountWidth},
        {QStringLiteral("客户名称"), 200},
        {QStringLiteral("贷 款 金 额"), 240},
        {QStringLiteral("借  款  日  期"), kDateWidth},
        {QStringLiteral("到  期  日  期"), kDateWidth},
        {QStringLiteral("时  效  日  期"), kDateWidth},
        {QStringLiteral("息  止  日  期"), kDateWidth},
        {QStringLiteral("五级分类"), 180},
        {QStringLiteral("方式"), 100},
        {QStringLiteral("四级分类"), 180},
        {QStringLiteral("用途"), 120},
        {QStringLiteral("管户员"), 140},
        {QStringLiteral("本年还本"), 182},
        {QStringLiteral("本年付息"), 182},
        {QStringLiteral("所属行业"), 182},
        {QStringLiteral("贷款种类"), 182},
        {QStringLiteral("客户性质"), 182},
        {QStringLiteral("抵债资产"), 182},
        {QStringLiteral(" 地  址  电  话"), 400},
        {QStringLiteral("是否按揭"), 180},
    }};
    return captions;
}

// Captions of custom columns by the list table's field name.
const QHash<QString, Caption>& customCaptions()
{
    static const QHash<QString, Caption> captions = {
        {QStringLiteral("四级分类"), {QStringLiteral("四级分类"), 180}},
        {QStringLiteral("借款日期"), {QStringLiteral("借  款  日  期"), kDateWidth}},
        {QStringLiteral("到期日期"), {QStringLiteral("到  期  日  期"), kDateWidth}},
        {QStringLiteral("时效日期"), {QStringLiteral("时  效  日  期"), kDateWidth}},
        {QStringLiteral("利息结止"), {QStringLiteral("息  止  日  期"), kDateWidth}},
        {QStringLiteral("五级分类"), {QStringLiteral("五级分类"), 180}},
        {QStringLiteral("贷款方式"), {QStringLiteral("贷款方式"), 180}},
        {QStringLiteral("地址电话"), {QStringLiteral("地  址  电  话"), 0}},
        {QStringLiteral("用途"), {QStringLiteral("贷 款 用 途"), 0}},
        {QStringLiteral("管户经理"), {QStringLiteral("管户经理"), 180}},
        {QStringLiteral("本年收本"), {QStringLiteral("本年收本"), 180}},
        {QStringLiteral("本年收息"), {QStringLiteral("本年收息"), 180}},
        {QStringLiteral("所属行业"), {QStringLiteral("所  属  行  业"), 0}},
        {QStringLiteral("贷款种类"), {QStringLiteral("贷  款  种  类"), 0}},
        {QStringLiteral("客户性质"), {QStringLiteral("客  户  性  质"), 0}},
        {QStringLiteral("抵债资产"), {QStringLiteral("抵  债  资  产"), 0}},
        {QStringLiteral("保"), {QStringLiteral("担  保  时  效"), kDateWidth}},
        {QStringLiteral("展期"), {QStringLiteral("展  期  日  期"), kDateWidth}},
        {QStringLiteral("约"), {QStringLiteral("约  定  日  期"), kDateWidth}},
        {QStringLiteral("笔记"), {QStringLiteral("备  忘  笔  记"), 0}},
        {QStringLiteral("按揭"), {QStringLiteral("是 否 按 揭"), 0}},
        {QStringLiteral("第几期"), {QStringLiteral("按揭还至日期"), 0}},
    };
    return captions;
}

constexpr int kBalanceColumn = 3;
constexpr int kPrincipalColumn = 13;
constexpr int kInterestColumn = 14;
constexpr int kExtraColumn = 21;
constexpr int kWideColumn = 400;
// Field positions beyond this are never captioned in a custom list.
constexpr int kLastCaptionedField = 52;

const QString kForecast = QStringLiteral("测息");
const QString kInstalment = QStringLiteral("第几期");

void setCaption(GridSource& source, int column, const Caption& caption)
{
    if (column > source.columnCount())
        return;
    source.setCellText(1, column, caption.text);
    if (caption.width > 0)
        source.setColumnWidth(column, 1, caption.width);
}

void setStandardCaptions(Session& session, GridSource& source)
{
    const auto& captions = standardCaptions();
    for (int column = 1; column <= int(captions.size()); ++column)
        setCaption(source, column, captions[size_t(column - 1)]);

    if (session.ListMode == 6407 || session.ListMode == 6409) {
        setCaption(source, kExtraColumn, {QStringLiteral("还  款  记  录"), kWideColumn});
        session.RemarksColumn = false;
    }
    if (session.ListMode == 1178 || session.ListMode == 1278) {
        setCaption(source, kExtraColumn, {QStringLiteral("担  保  时  效"), kWideColumn});
        session.RemarksColumn = false;
    }
    if (session.ExtensionColumn) {
        setCaption(source, kExtraColumn, {QStringLiteral("展  期  日  期"), kWideColumn});
        session.RemarksColumn = false;
    }
    if (session.RemarksColumn)
        setCaption(source, kExtraColumn, {QStringLiteral("备       注"), kWideColumn});
    if (session.ListKind == kForecast)
        setCaption(source, kExtraColumn, {QStringLiteral("应收未收利息"), 0});
    else if (session.ListKind == kInstalment)
        setCaption(source, kExtraColumn, {QStringLiteral("按揭还至日期"), 0});
}

void setCustomCaptions(const QStringList& fieldNames, GridSource& source)
{
    setCaption(source, 1, {QStringLiteral("科 目"), kAccountWidth});
    setCaption(source, 2, {QStringLiteral("客户名称"), 180});
    setCaption(source, 3, {QStringLiteral("借 款 金 额"), 0});
    const auto& captions = customCaptions();
    const int last = std::min(int(fieldNames.size()), kLastCaptionedField);
    for (int field = 1; field <= last; ++field) {
        const auto found = captions.constFind(fieldNames[field - 1]);
        if (found != captions.constEnd())
            setCaption(source, field, *found);
    }
}

// A trail list's columns are captioned by its fields. The widths hold a moment to the minute, a
// command, a name, an account number, a field's caption and a date or amount before and after,
// so that a change reads across the window; what a command did takes the last column.
void setTrailCaptions(const QStringList& fieldNames, GridSource& source)
{
    static const int widths[] = {420, 190, 170, kAccountWidth, 200, 300, 300, 480};
    const int columns = std::min(int(fieldNames.size()), int(std::size(widths)));
    for (int field = 1; field <= columns; ++field)
        setCaption(source, field, {fieldNames[field - 1], widths[field - 1]});
}

} // namespace

bool build(Session& session, GridSource& source, QString* error)
{
    // The grid reads the listed loans from the list table as it shows them, so a list of a
    // hundred thousand loans is not held as text; the table stays until the window closes.
    auto rows = std::make_shared<TableRows>(listtable::path(session), tablekeys::ledgerPassword());
    const QStringList fieldNames = rows->fieldNames();
    const bool forecast = session.ListKind == kForecast;

    // The totals in one pass over the table, each cell as the grid shows it.
    std::array<double, 4> totals = {};
    const QVector<int> totalled = {kBalanceColumn, kPrincipalColumn, kInterestColumn,
                                   forecast ? kExtraColumn : 0};
    WorkProgress& progress = session.store().progress();
    progress.beginStep(QStringLiteral("正在制表"), 0, WorkProgress::Cancel::NotOffered);
    qint64 done = 0;
    rows->forEachRow(totalled, [&](const QStringList& texts) {
        progress.advance(++done);
        for (size_t i = 0; i < totals.size(); ++i)
            totals[i] += textToNumber(texts.at(qsizetype(i)));
    });
    const auto& [balance, principal, interest, forecastTotal] = totals;

    // The columns are the list table's fields even when it holds no records, so an empty list
    // still shows its captions and totals.
    source.newTable(1, int(fieldNames.size()));
    source.appendRows(rows);
    const QString failure = rows->error();

    const int columns = source.columnCount();
    source.setInputFormat({1, 1, source.rowCount(), columns}, CellFormat::Text);

    const bool trailList = session.ListKind == traillist::kListKind;
    if (trailList)
        setTrailCaptions(fieldNames, source);
    else if (session.FormMode == kCustomColumns)
        setCustomCaptions(fieldNames, source);
    else
        setStandardCaptions(session, source);
    source.setHeaderRows(1);
    source.setHeaderColumns(3);

    // A trail list has no amounts to add up.
    if (!trailList) {
        source.appendRow();
        const int totalsRow = source.rowCount();
        source.setCellText(totalsRow, 1, QStringLiteral("合计"));
        source.setCellText(totalsRow, kBalanceColumn, numberText(balance));
        if (columns >= kPrincipalColumn)
            source.setCellText(totalsRow, kPrincipalColumn, numberText(principal));
        if (columns >= kInterestColumn)
            source.setCellText(totalsRow, kInterestColumn, numberText(interest));
        if (forecast)
            source.setCellText(totalsRow, kExtraColumn, numberText(forecastTotal));

        constexpr int kMiddleRight = 6;
        for (int column : {kBalanceColumn, kPrincipalColumn, kInterestColumn}) {
            if (column <= columns)
                source.setAlignment({1, column, totalsRow, 1}, kMiddleRight);
        }
    }

    if (session.ListKind == kInstalment)
        setCaption(source, kExtraColumn, {QStringLiteral("按揭还至日期"), 0});
    session.ListKind.clear();

    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace listgrid
