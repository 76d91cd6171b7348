#pragma once
// The registry of named materials.
#include <EMaterialTypes.h>

#include <string>

class Context;

class MaterialManager {
public:
    explicit MaterialManager(Context* context);
    ~MaterialManager();

    // The engine material of a named material; always something drawable.
    irr::video::E_MATERIAL_TYPE getMaterialType(std::string name);

private:
    Context* context;
};
