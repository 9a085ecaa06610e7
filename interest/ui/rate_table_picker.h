#pragma once

#include "platform/grid_source.h"

#include <QDate>
#include <QDialog>

class GridView;
class QLabel;
class Session;

// The rate-table picker, opened non-modally by the segment interest calculator under itself: the
// loan's rate table (the file named by its sjy in the data directory) with today's date appended
// as a last row. Moving the grid's cursor onto a date in column 1 picks that date as the segment's
// end, at the rate in force up to it: on row 1 the loan's own rate (the table does not apply
// before its first date), on a later row the rate of the row above.
//
// Only the rows the interest engine reads are shown (up to the first row without a date or a
// rate), so today's row follows the table's last rate and every date offered is one the engine
// charges by.
class RateTablePicker : public QDialog
{
    Q_OBJECT

public:
    // The table named tableName (empty names none), the loan's own rate as text; parent is the
    // calculator.
    RateTablePicker(Session& session, const QString& tableName, const QString& ownRateText,
                    QWidget* parent);
    ~RateTablePicker() override;

    // Directly below the window: same left edge, its top at the window's bottom edge, 0.8 of its
    // width; the picker's height stays.
    void placeUnder(const QWidget* window);

    GridView* grid() const { return m_grid; }
    const GridSource& table() const { return m_table; }
    QLabel* note() const { return m_note; }

signals:
    void picked(const QDate& end, const QString& rateText);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void currentCellChanged();

    GridSource m_table;
    QString m_ownRateText;
    QLabel* m_note;
    GridView* m_grid;
};
