#pragma once

class DateBox;
class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class VillageList;

// Every control of the loan form, created on the form at its place in the design size 583×574.
// The controls are direct children of the form (the group box only frames them), so the
// proportional layout scales each of them.
struct LoanFormControls
{
    QGroupBox* frame;

    QLineEdit* name;
    QLineEdit* address;
    QPushButton* villageButton;
    VillageList* villages;
    QLabel* accountLabel;
    QLineEdit* account;
    QLineEdit* amount;
    DateBox* loanDate;
    DateBox* dueDate;
    QLabel* extensionLabel;
    DateBox* extensionDate;
    QLabel* settledToLabel;
    DateBox* settledTo;
    DateBox* limitationDate;
    DateBox* guaranteeDate;
    QComboBox* fiveClass;
    QComboBox* fourClass;
    QComboBox* mortgage;
    QLabel* rateLabel;
    QLineEdit* rate;
    QLabel* perMilleLabel;
    QPushButton* rateTableButton;
    QLineEdit* rateTableHolder;
    QLabel* repaymentLabel;
    QComboBox* repaymentMethod;
    QLineEdit* purpose;
    QPushButton* customerPhotoButton;
    QPushButton* guarantorPhotoButton;
    QLineEdit* method;
    QComboBox* nature;
    QLineEdit* kind;
    QLineEdit* industry;
    QLineEdit* assets;
    QLineEdit* manager;
    QLineEdit* remarks;
    QLabel* idLabel;
    QLineEdit* idNumber;
    QLabel* phoneLabel;
    QLineEdit* phone;

    QCalendarWidget* calendar;
    QLabel* help;
    QPushButton* searchButton;
    QPushButton* backButton;
    QPushButton* addButton;
    QPushButton* modifyButton;
    QPushButton* deleteButton;
    QPushButton* previousButton;
    QPushButton* nextButton;
};

constexpr int kLoanFormWidth = 583;
constexpr int kLoanFormHeight = 574;

// Creates the controls on form, which should have the design size. The lists are filled with
// their fixed items and have nothing selected; the village list, the calendar, the rate-table
// holder and the repayment-method label and list are hidden.
LoanFormControls buildLoanFormControls(QWidget* form);
