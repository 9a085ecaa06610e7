/*
 * Draws the figures of the book as a page of bar charts, and turns that one page into a preview, a
 * print, a PDF or a picture. The constructor builds the page from one view per chart kind; the
 * views stay in m_views, where drawPage finds them again for paper and PDF, while the picture is a
 * grab of the page widget. Clicks and hovers lead from a bar back to the same figures, by kind,
 * series and category, so a list or a tooltip matches what was drawn. The figures are held by the
 * window and are not read again while it is open.
 */
#include "lists/ui/portfolio_chart_window.h"

#include "data/long_work.h"
#include "data/session.h"
#include "data/values.h"
#include "lists/standard_lists.h"
#include "lists/ui/list_commands.h"
#include "platform/file_ops.h"
#include "platform/prompts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

using portfolio::ChartKind;

namespace {

// The page as drawn on screen and on paper: about the shape of an A4 sheet.
constexpr int kPageWidth = 1120;
// Five rows of charts take 1500 of the page's height, which with the heading and the gaps comes
// near the 1 to 1.41 shape of A4 at a width of 1120.
constexpr int kChartHeight = 300;
const QMarginsF kPrintMargins(10.0, 10.0, 10.0, 10.0); // millimetres

// A bar's category as the axis shows it: with its number of loans when the chart has one series.
QString categoryLabel(const portfolio::Chart& chart, int category)
{
    // With several series a category has a separate count for each, so the label keeps to the name
    // and the tooltip gives the counts.
    if (chart.bars.size() != 1)
        return chart.categories.at(category);
    // Axis labels with a tag are read as rich text: a village's name is escaped.
    const QString name = chart.categories.at(category).toHtmlEscaped();
    const QString count = intText(chart.bar(0, category).tally.count) + QStringLiteral("笔");
    return name + QStringLiteral("<br>") + count;
}

// The text said in place of the axes of a chart without loans, kept in the middle of its plot.
void sayEmpty(QChart* chart, const QString& text)
{
    auto* item = new QGraphicsSimpleTextItem(text, chart);
    QFont font = item->font();
    font.setPointSize(14);
    item->setFont(font);
    // The plot area changes whenever the chart is laid out, so centring once would leave the text
    // where the first size put it. The chart owns the item and is the context of the connection,
    // so both end with it.
    const auto centre = [chart, item] {
        const QRectF box = item->boundingRect();
        item->setPos(chart->plotArea().center() - QPointF(box.width() / 2, box.height() / 2));
    };
    QObject::connect(chart, &QChart::plotAreaChanged, chart, centre);
    centre();
}

} // namespace

// Takes over the figures and keeps its own copy of the host, so the change of owner below does not
// reach the caller's host. The page is built here in full, and the print and save methods rely on
// that.
PortfolioChartWindow::PortfolioChartWindow(Session& session, const ListHost& host,
                                           portfolio::Figures figures, QWidget* parent)
    : QDialog(parent), m_session(session), m_host(host), m_figures(std::move(figures))
{
    // The lists of the bars open over this window.
    m_host.owner = this;
    setWindowTitle(session.unitName + portfolio::kCaption);
    resize(kPageWidth + 60, 860);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, const std::function<void()>& run) {
        auto* b = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default, so Enter would otherwise press one of them,
        // such as the print preview.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        buttons->addWidget(b);
    };
    button(QStringLiteral("打印预览"), [this] { printPreview(); });
    button(QStringLiteral("打印"), [this] { print(); });
    button(QStringLiteral("存为PDF"), [this] { saveAsPdf(); });
    button(QStringLiteral("存为图片"), [this] { saveAsPicture(); });
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("单击柱条，列出其中的贷款"), this));
    buttons->addStretch();
    button(QStringLiteral("关闭"), [this] { reject(); });

    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("page"));
    // The page is white whatever the desktop's colours are, on screen and in the saved picture.
    m_page->setAutoFillBackground(true);
    QPalette white = m_page->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_page->setPalette(white);
    auto* pageLayout = new QVBoxLayout(m_page);
    m_heading = new QLabel(heading(), m_page);
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setAlignment(Qt::AlignCenter);
    pageLayout->addWidget(m_heading);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    grid->addWidget(makeView(ChartKind::FiveLevel), 0, 0);
    grid->addWidget(makeView(ChartKind::FourLevel), 0, 1);
    grid->addWidget(makeView(ChartKind::Due), 1, 0, 1, 2);
    grid->addWidget(makeView(ChartKind::Overdue), 2, 0);
    grid->addWidget(makeView(ChartKind::Limitation), 2, 1);
    grid->addWidget(makeView(ChartKind::Collected), 3, 0, 1, 2);
    grid->addWidget(makeView(ChartKind::Villages), 4, 0, 1, 2);
    pageLayout->addLayout(grid);
    const int headingHeight = m_heading->sizeHint().height() + 2 * pageLayout->spacing();
    // The size is fixed because drawPage scales from it and the scroll area shows the page
    // unscaled. With a spacing of 4 the five rows take 5 × 304 = 1520, to which the heading and
    // the margins are added. Another row of charts needs the factor raised.
    m_page->setFixedSize(kPageWidth, headingHeight + 5 * (kChartHeight + grid->spacing()) +
                                         2 * pageLayout->contentsMargins().top());
    // Places the heading and the views at once, so that drawPage finds their final positions
    // without waiting for the window to be shown.
    pageLayout->activate();

    // The page was made without a parent; the scroll area takes ownership of it here.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_page);
    scroll->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(scroll);
}

QString PortfolioChartWindow::heading() const
{
    // The date comes from the figures, so a page printed after midnight still names the day they
    // belong to.
    return m_session.unitName + portfolio::kCaption + QStringLiteral("    ") +
           dateText(m_figures.now.date());
}

// Makes the chart of one kind and files its view in m_views under that kind. The view takes
// ownership of the chart. drawPage goes through m_views without a null check, so a new kind that
// gets a slot there also needs a call in the constructor.
QChartView* PortfolioChartWindow::makeView(ChartKind kind)
{
    const portfolio::Chart& figures = m_figures.chart(kind);
    auto* chart = new QChart;
    chart->setTitle(figures.title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setVisible(figures.seriesNames.size() > 1);
    chart->legend()->setAlignment(Qt::AlignTop);

    if (figures.isEmpty()) {
        sayEmpty(chart, figures.emptyText);
    } else {
        // One unit serves the bars and the axis, chosen from the largest amount. With a divisor of
        // 10000, an amount of 250000 is drawn at height 25 and measured against ticks in the same
        // unit.
        const portfolio::AmountUnit unit = portfolio::amountUnit(figures.largestAmount());
        auto* series = new QBarSeries;
        for (int s = 0; s < figures.seriesNames.size(); ++s) {
            auto* set = new QBarSet(figures.seriesNames.at(s));
            for (int c = 0; c < figures.categories.size(); ++c)
                set->append(figures.bar(s, c).tally.amount / unit.divisor);
            // The handlers keep the kind and the series index and look the bar up in m_figures
            // when they run. The category that the signal brings is the position in the set, so
            // the amounts must be appended in category order, without gaps.
            connect(set, &QBarSet::clicked, this,
                    [this, kind, s](int category) { listBar(kind, s, category); });
            connect(set, &QBarSet::hovered, this, [this, kind, s](bool on, int category) {
                if (!on) {
                    QToolTip::hideText();
                    return;
                }
                const portfolio::Chart& c = m_figures.chart(kind);
                const Tally& tally = c.bar(s, category).tally;
                // The tooltip gives the amount undivided, to two decimals, since the bar shows it
                // in the axis's unit.
                QToolTip::showText(QCursor::pos(), c.categories.at(category) + QStringLiteral(" ") +
                                                       c.seriesNames.at(s) + QStringLiteral("：") +
                                                       withThousands(tally.amount, 2) +
                                                       QStringLiteral("元，") +
                                                       intText(tally.count) + QStringLiteral("笔"));
            });
            series->append(set);
        }
        // The width is that of a category's whole group: two series share 0.8, so each bar takes
        // 0.4, while a single series takes 0.6.
        series->setBarWidth(figures.seriesNames.size() > 1 ? 0.8 : 0.6);
        chart->addSeries(series);

        auto* categories = new QBarCategoryAxis;
        for (int c = 0; c < figures.categories.size(); ++c)
            categories->append(categoryLabel(figures, c));
        QFont labelFont = categories->labelsFont();
        labelFont.setPointSize(8);
        categories->setLabelsFont(labelFont);
        auto* amounts = new QCategoryAxis;
        // The category axis ignores a tick that repeats a label or does not lie above the one
        // before, so the ticks must rise and must stay distinct as withThousands writes them. The
        // last tick is the top of the axis, so there must be at least one.
        const std::vector<double> ticks =
            portfolio::axisTicks(figures.largestAmount() / unit.divisor);
        for (const double tick : ticks)
            amounts->append(withThousands(tick), tick);
        amounts->setRange(0.0, ticks.back());
        amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        amounts->setTitleText(figures.amountName + QStringLiteral("（") + unit.name +
                              QStringLiteral("）"));
        // A series can be attached only to axes that the chart already has, so the axes are added
        // first.
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(amounts, Qt::AlignLeft);
        series->attachAxis(categories);
        series->attachAxis(amounts);
    }

    auto* view = new QChartView(chart, m_page);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(kChartHeight);
    m_views[size_t(kind)] = view;
    return view;
}

// Lists the loans behind one bar in a result window over this one. A bar without loans is passed
// over, so no empty list opens. After a cancelled fill the charts simply stay as they are.
void PortfolioChartWindow::listBar(ChartKind kind, int series, int category)
{
    const portfolio::Bar& bar = m_figures.chart(kind).bar(series, category);
    if (bar.records.empty())
        return;
    QToolTip::hideText();
    LongWork work(m_session, standardlists::kCaption, standardlists::kSteps);
    QString error;
    const bool filled = portfolio::fillList(m_session, bar, &error);
    if (work.cancelled())
        return work.tellCancelled();
    showList(m_session, m_host, filled, error, &work);
}

// Draws the page once on a device and returns the number of pages drawn: 1, or 0 when the device
// cannot be painted on.
int PortfolioChartWindow::drawPage(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QRect area = painter.viewport();
    // The smaller ratio makes the whole page fit. On an area of 2240 by 2800, a page of 1120 by
    // 1568 has ratios of 2 and about 1.79; the second is taken, the page becomes 2000 wide, and
    // 120 is left free on each side.
    const qreal scale =
        std::min(qreal(area.width()) / m_page->width(), qreal(area.height()) / m_page->height());
    // Shifted before scaling, because the offset is in the device's units and not in the page's.
    painter.translate((area.width() - m_page->width() * scale) / 2, 0);
    painter.scale(scale, scale);
    // Without the window background flag, just the heading's text is drawn and no filled box
    // behind it.
    m_heading->render(&painter, m_heading->pos(), QRegion(), QWidget::DrawChildren);
    // The charts' scenes are drawn directly, as shapes: a view rendered as a widget leaves parts of
    // the legends out on paper.
    for (const QChartView* view : m_views)
        view->scene()->render(&painter, QRectF(view->mapTo(m_page, QPoint()), view->size()),
                              view->sceneRect());
    painter.end();
    return 1;
}

void PortfolioChartWindow::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(kPrintMargins, QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for the page again whenever its settings change, for instance the paper's
    // orientation; drawPage measures the printer each time, so the scale follows.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { drawPage(*target); });
    dialog.exec();
}

void PortfolioChartWindow::print(const PrintSteps& steps)
{
    // printPages gets the drawing and the margins as callbacks, so a print has the same margins as
    // the preview and the PDF.
    const PrintResult result = printPages(
        [this](QPrinter& printer) { return drawPage(printer); }, m_session.dataDir().root(),
        portfolio::kCaption + QStringLiteral("%1.pdf"), this, steps,
        [](QPrinter& printer) { printer.setPageMargins(kPrintMargins, QPageLayout::Millimeter); });
    reportPrintResult(m_session.prompts(), result, portfolio::kCaption);
}

bool PortfolioChartWindow::saveAsPdf()
{
    const std::optional<QString> file =
        m_session.prompts().saveFile(QStringLiteral("存为PDF文件"), m_session.dataDir().root(),
                                     QStringLiteral("PDF文件(*.pdf)"), QStringLiteral("pdf"));
    if (!file)
        return false;
    // The PDF is composed in memory first, so the chosen file is not touched until the drawing is
    // over. The inner block ends the writer before its bytes are used.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(heading());
        writer.setCreator(QStringLiteral("Taliborn"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(kPrintMargins, QPageLayout::Millimeter);
        writer.setResolution(300);
        drawPage(writer);
    }
    return writeFile(*file, buffer.data());
}

bool PortfolioChartWindow::saveAsPicture()
{
    const std::optional<QString> file =
        m_session.prompts().saveFile(QStringLiteral("存为图片文件"), m_session.dataDir().root(),
                                     QStringLiteral("PNG图片(*.png)"), QStringLiteral("png"));
    if (!file)
        return false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Grabs the whole page widget, including what is scrolled out of sight, at the screen's
    // resolution and not at that of the PDF.
    m_page->grab().save(&buffer, "PNG");
    return writeFile(*file, buffer.data());
}

// Writes the finished bytes and returns whether that succeeded; a failure is told to the officer
// here, so callers just pass the result on. Empty bytes count as a failure, so a drawing or an
// encoding that produced nothing does not overwrite a file with an empty one.
bool PortfolioChartWindow::writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!bytes.isEmpty() && files::writeAll(path, bytes, &error))
        return true;
    m_session.prompts().message(
        titles::Error,
        QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), error),
        PromptIcon::Error);
    return false;
}
