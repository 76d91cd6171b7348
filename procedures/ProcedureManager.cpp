#include "ProcedureManager.h"

#include "IProcedureFactory.h"

// Placeholder until the flight plan lands: it keeps the procedure factories and guides nothing yet.

ProcedureManager::ProcedureManager(Context* context) : context(context) {}

ProcedureManager::~ProcedureManager() {
    for (IProcedureFactory* factory : procedureFactories) delete factory;
}

void ProcedureManager::Update(bool force) {}

void ProcedureManager::addProcedureFactory(IProcedureFactory* factory) {
    procedureFactories.push_back(factory);
}

void ProcedureManager::OnScreenChanged() {
    for (IProcedureFactory* factory : procedureFactories) factory->OnScreenChanged();
}
