// The program entry's steps that need no main window: the single-instance check, the printer
// search and the creation of the forms.
#pragma once

#include "platform/NamedMutex.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The question asked when another instance (of any brand) runs.
inline constexpr const char* kStillRunningQuestion =
    "Program is still running !\nOK for another start ?";

// The five named mutexes, one per brand title with ".exe" (the brand without one has none). Every
// instance takes all five, whatever its own brand, so two brands never run side by side unasked.
class InstanceLocks {
public:
    // `folder`: where the lock files live; empty means the user's runtime folder.
    explicit InstanceLocks(const QString& folder = {});
    // True when any of the five is owned by another running instance.
    bool AnotherInstanceRunning() const { return Busy; }

    static const QStringList& MutexNames();

private:
    std::vector<std::unique_ptr<NamedMutex>> Mutexes;
    bool Busy = false;
};

// Takes the locks for the rest of the process (they are never released) and, when another
// instance runs, asks the question. False: the program must end at once.
bool CheckSingleInstance(const QString& folder = {});

// Printing is possible: a default system printer, or else Qt's PDF output.
bool SystemPrinterUsable();

// Set by the printer search at start-up.
extern bool PrinterAvailable;

// With `printerAutoSearch` set: looks for a printer; none tells the user (message 164) that
// printing is disabled. Without it nothing is searched and printing stays unavailable.
void PrinterSearch(bool printerAutoSearch,
                   const std::function<bool()>& printerUsable = SystemPrinterUsable);

// Creates the forms, the main window first, each assigned to its global instance.
void CreateForms();
// Frees them again, the main window last.
void FreeForms();

// Steps 2 to 8 of the program entry (the trace list is started and the application object exists);
// returns the program's exit code, always 0.
int WinMain();
