#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The counter's commands: the refresh, the customer window in its modes, the payment window and
// its cancel, the village groups, and printing the page shown. Also the tree's events they
// answer, which the window passes on: a customer chosen, double-clicked or right-clicked.
class CounterController : public Controller {
public:
    explicit CounterController(MainWindowHost& host);

    // The user chose tree item `value` (a record number, −1 for a village).
    void onTreeChosen(int value);
    // A double click on tree item `value`: its customer pays.
    void onTreeActivated(int value);
    // A right click on tree item `value`: the tree menu's command works on its customer.
    void onTreeContext(int value);

private:
    void openPaymentWindow(CommandPlace place);
    void openCustomerWindow(WindowMode mode, QWidget* owner);
    void monthReading(CommandPlace place);
    void modifyCommand(CommandPlace place);
    void deleteCommand();
    void findCommand();
    void insertCommand();
    void addVillageGroupCommand();
    void removeVillageCommand();
    void cancelPaymentCommand();
    void receiptCopyCommand();
    void showSearchList();
    void printSetupCommand();
    void printStartCommand();
    // The sheet the grid shows, through the print preview.
    void printShownSheet();
    void saveTreeCache();
};

} // namespace vt
