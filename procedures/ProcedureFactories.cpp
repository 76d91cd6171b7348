#include "procedures/ProcedureFactories.h"

// Placeholders until the procedures land: each factory knows its type and name and makes no
// procedure yet (null).

DirectProcedureFactory::DirectProcedureFactory(Context* context) {}
void DirectProcedureFactory::writeGeneralValues(IProcedure* procedure) {}
IProcedure* DirectProcedureFactory::Create() {
    return nullptr;
}
IProcedure* DirectProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                  unsigned index) {
    return nullptr;
}
std::string DirectProcedureFactory::getName() {
    return "Direct";
}
int DirectProcedureFactory::getType() {
    return 1;
}
void DirectProcedureFactory::renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) {}

HoldingProcedureFactory::HoldingProcedureFactory(Context* context) {}
void HoldingProcedureFactory::writeGeneralValues(IProcedure* procedure) {}
IProcedure* HoldingProcedureFactory::Create() {
    return nullptr;
}
IProcedure* HoldingProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                   unsigned index) {
    return nullptr;
}
std::string HoldingProcedureFactory::getName() {
    return "Holding";
}
int HoldingProcedureFactory::getType() {
    return 2;
}
void HoldingProcedureFactory::renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) {}

ApproachProcedureFactory::ApproachProcedureFactory(Context* context) {}
void ApproachProcedureFactory::writeGeneralValues(IProcedure* procedure) {}
IProcedure* ApproachProcedureFactory::Create() {
    return nullptr;
}
IProcedure* ApproachProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                    unsigned index) {
    return nullptr;
}
std::string ApproachProcedureFactory::getName() {
    return "Approach";
}
int ApproachProcedureFactory::getType() {
    return 3;
}
void ApproachProcedureFactory::renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) {}

InterceptProcedureFactory::InterceptProcedureFactory(Context* context) {}
void InterceptProcedureFactory::writeGeneralValues(IProcedure* procedure) {}
IProcedure* InterceptProcedureFactory::Create() {
    return nullptr;
}
IProcedure* InterceptProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                     unsigned index) {
    return nullptr;
}
std::string InterceptProcedureFactory::getName() {
    return "Intercept Airway/Radial";
}
int InterceptProcedureFactory::getType() {
    return 4;
}
void InterceptProcedureFactory::renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) {}
