#pragma once

#include "data/data_dir.h"
#include "platform/secret_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>

class Clock;
class Prompts;
class RecordStore;

// The values by which the two calculators pre-fill the repayment dialog. The calculators fill
// them in before they open the dialog; the dialog takes them into its boxes.
struct HandOver
{
    // From the segment interest calculator: the principal of the last segment, the running total
    // of the segments' interest and the day up to which interest is then settled. The dialog's
    // posting sets the two amounts back to 0.
    double segmentPrincipal = 0.0;
    double segmentInterest = 0.0;
    QDateTime segmentSettledTo;

    // From the mortgage calculator: the principal part and interest of the instalment being
    // repaid and the instalment's date text. The dialog sets the amounts back to 0 when it
    // opens; the posting stores the date text in the loan and clears it.
    double mortgagePrincipal = 0.0;
    double mortgageInterest = 0.0;
    QString mortgageDateText;
};

// The photographs picked in the loan form, kept until a loan is added or modified with them, even
// across closing and reopening the form.
struct LoanPhotos
{
    QByteArray customer;
    QByteArray guarantor;
};

// Everything a command works with: the record store, the data directory, the clock, the prompts
// and the program-wide values that windows share. main() makes one and hands it down; a command
// sets the values it needs just before it opens a window, and the window reads them when it is
// created.
class Session
{
public:
    Session(RecordStore& store, DataDir dataDir, const Clock& clock, Prompts& prompts)
        : m_store(store), m_dataDir(std::move(dataDir)), m_clock(clock), m_prompts(prompts)
    {
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    RecordStore& store() const { return m_store; }
    const DataDir& dataDir() const { return m_dataDir; }
    const Clock& clock() const { return m_clock; }
    Prompts& prompts() const { return m_prompts; }

    // The operation in progress (loan form 6, 116, 7, 8, 9999; posting 99, 88, 77, 9991, 9291;
    // mortgage 1131; custom columns 5555; notice 15717); the refresh resets it to 0.
    int FormMode = 0;
    // 0 normal, 2 ledger displaced by another table, otherwise the code of the list or query
    // whose results are shown.
    int ListMode = 0;
    QString ListKind; // "测息", "第几期" or empty
    bool ExtensionColumn = false;
    bool RemarksColumn = false;
    bool InResultsSearch = false; // searches go through the listed loans only
    int RangeMode = 0;
    float AccruedInterest = 0.0f; // the interest engine's last figure, in yuan

    int currentRecord = 0; // ledger record shown as the current loan; 0 before one is chosen
    QString blacklist;     // the header record's blacklist text, as last read
    QString unitName;
    bool autoPrint = false;
    QStringList standardListFields;
    HandOver handOver;
    LoanPhotos loanPhotos;
    // The grid file a result list was last saved to; later saves in the same run go there again.
    QString listGridFile;
    // The password the officer logged in with, for sealing and opening backups; empty when no
    // login password is set.
    SecretText loginPassword;

private:
    RecordStore& m_store;
    DataDir m_dataDir;
    const Clock& m_clock;
    Prompts& m_prompts;
};
