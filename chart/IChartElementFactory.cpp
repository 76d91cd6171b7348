/*
 * Answers an edit request with the not-available message, passing a null device when there is no
 * context.
 */
#include "chart/IChartElementFactory.h"

#include "core/Context.h"
#include "core/StandardDialogs.h"

void IChartElementFactory::edit(IChart* /*chart*/, bool /*isNew*/, int /*id*/, ChartPosition* /*position*/) {
    showNotAvailableYet(factoryContext != nullptr ? factoryContext->device : nullptr, L"Editing chart elements");
}
