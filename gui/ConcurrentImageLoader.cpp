#include "ConcurrentImageLoader.h"

ConcurrentImageLoader::ConcurrentImageLoader(irr::IrrlichtDevice*) {}

ConcurrentImageLoader::~ConcurrentImageLoader() = default;

void ConcurrentImageLoader::update() {}
