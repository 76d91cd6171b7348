#pragma once
// The procedure factories of the real procedure kinds.
#include "procedures/IProcedureFactory.h"

class Context;

class DirectProcedureFactory : public IProcedureFactory {
public:
    explicit DirectProcedureFactory(Context* context);
    void writeGeneralValues(IProcedure* procedure) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override;
    int getType() override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
};

class HoldingProcedureFactory : public IProcedureFactory {
public:
    explicit HoldingProcedureFactory(Context* context);
    void writeGeneralValues(IProcedure* procedure) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override;
    int getType() override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
};

class ApproachProcedureFactory : public IProcedureFactory {
public:
    explicit ApproachProcedureFactory(Context* context);
    void writeGeneralValues(IProcedure* procedure) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override;
    int getType() override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
};

class InterceptProcedureFactory : public IProcedureFactory {
public:
    explicit InterceptProcedureFactory(Context* context);
    void writeGeneralValues(IProcedure* procedure) override;
    IProcedure* Create() override;
    IProcedure* CreateFromIni(IChart* chart, IniFile* ini, const std::string& section, unsigned index) override;
    std::string getName() override;
    int getType() override;
    void renderPreview(IndicatedProcedure* procedure, irr::core::rect<int> rect) override;
};
