/*
 * Keeps one program-wide pointer to the observer of a run: InstallObserver swaps it, Observer
 * hands it out, and a do-nothing object stands in while no other is installed.
 */
#include "platform/run_observer.h"

namespace platform {

namespace {

class NoObserver final : public RunObserver {
public:
    void DriveFound(const ObservedDrive&) override {}
    void DriveLocked(uint8_t) override {}
    void TestStarted(uint8_t, ObservedTest) override {}
    void SmartStatusRead(ObservedSmartCheck, ObservedSmartStatus) override {}
    void SmartAttributesRead(const ObservedSmartAttribute*, std::size_t) override {}
    void BadBlockKept(const ObservedBadBlock&) override {}
    void BadBlockRestored(uint8_t) override {}
    void TestAborted(uint8_t) override {}
    void ResultRecorded(uint8_t, uint16_t, const char (&)[2], uint8_t) override {}
    void TestTimed(const ObservedTimes&) override {}
    void RecordSaved(uint8_t, uint8_t, ObservedSave) override {}
};

NoObserver g_noObserver;
RunObserver* g_observer = &g_noObserver;

}  // namespace

void InstallObserver(RunObserver* observer)
{
    // Null maps back to the do-nothing object, so Observer can dereference the pointer unchecked.
    // The pointer is borrowed: an installed observer must outlive its installation.
    g_observer = observer != nullptr ? observer : &g_noObserver;
}

RunObserver& Observer() { return *g_observer; }

}  // namespace platform
