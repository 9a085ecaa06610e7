#pragma once

#include "data/ledger.h"
#include "data/record_store.h"

#include <QString>
#include <QVector>

// A loan as the lookups see it.
struct Loan
{
    QString name;
    QString address;
    qint64 account;
    QString id;
    QString phone;
};

// Adds the loans after the records of the current ledger, in one transaction.
inline bool addLoans(RecordStore& store, const QVector<Loan>& loans)
{
    Transaction transaction(store);
    for (const Loan& loan : loans) {
        if (!store.addBlankRecord() || !store.modify({{ledger::名, loan.name},
                                                      {ledger::址, loan.address},
                                                      {ledger::科, loan.account},
                                                      {ledger::身号, loan.id},
                                                      {ledger::电话, loan.phone}}))
            return false;
    }
    return transaction.commit();
}
