#pragma once
// The active flight plan and the procedure guidance; owns the procedure factories.
#include <vector>

class Context;
class IProcedureFactory;

class ProcedureManager {
public:
    explicit ProcedureManager(Context* context);
    virtual ~ProcedureManager();
    ProcedureManager(const ProcedureManager&) = delete;
    ProcedureManager& operator=(const ProcedureManager&) = delete;

    // Course guidance from the default sensors, once per frame.
    void Update(bool force);
    // Takes ownership; the position is the procedure type.
    void addProcedureFactory(IProcedureFactory* factory);
    const std::vector<IProcedureFactory*>& getProcedureFactories() const { return procedureFactories; }
    void OnScreenChanged();

private:
    Context* context;
    std::vector<IProcedureFactory*> procedureFactories;
};
