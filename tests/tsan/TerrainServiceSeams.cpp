// The program-side calls of the terrain service, for the ThreadSanitizer build only. Its tests
// run the service without a program context, so none of these is reached: the panel manager,
// sensors, progress window and system figures would bring most of the program into this build
// (the GUI helpers are in it already, for the fusion thread's test).
// Each stops the run loudly should a test come to need the real one (then add its source to
// CMakeLists.txt and remove it here).
#include <cstdio>
#include <cstdlib>

#include "chart/PointCall.h"
#include "core/ProgressDialog.h"
#include "core/SystemManager.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {
[[noreturn]] void notInThisBuild(const char* what) {
    std::fprintf(stderr, "%s is not part of the ThreadSanitizer build\n", what);
    std::abort();
}
}  // namespace

// Defaulted as in chart/PointCall.cpp, whose airspace fill needs the chart.
PointCall::~PointCall() = default;

void PanelManager::OnTerrainNodesDelete() { notInThisBuild(__func__); }
void PanelManager::OnTerrainMeshExchanged() { notInThisBuild(__func__); }
void PanelManager::OnWideTerrainNodesDelete() { notInThisBuild(__func__); }
void PanelManager::OnWideTerrainMeshExchanged() { notInThisBuild(__func__); }
bool PanelManager::isValidPanel(IPanel*) const { notInThisBuild(__func__); }
ISensor* SensorManager::getDefaultSensor(ISensorData::Type) const { notInThisBuild(__func__); }
ISensorData* SensorManager::currentRecord(ISensorData::Type) const { notInThisBuild(__func__); }
uint64_t SystemManager::getSystemMemory() const { notInThisBuild(__func__); }
int SystemManager::getCPUCoreCount() const { notInThisBuild(__func__); }

ProgressDialog::ProgressDialog(Context*) : remainingTime(0.0, 0.0, 0.5) { notInThisBuild(__func__); }
ProgressDialog::~ProgressDialog() = default;
void ProgressDialog::setGUIVisible(bool) { notInThisBuild(__func__); }
void ProgressDialog::hideOtherGUI() { notInThisBuild(__func__); }
void ProgressDialog::showOtherGUI() { notInThisBuild(__func__); }
bool ProgressDialog::renderAll(const wchar_t*, double, bool) { notInThisBuild(__func__); }
void ProgressDialog::putOutProgress(const wchar_t*, double) { notInThisBuild(__func__); }
