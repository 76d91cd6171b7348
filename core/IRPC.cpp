/*
 * The default error handler frees the data it owns, ignoring the rest.
 */
#include "core/IRPC.h"

#include "common/RPCValues.h"

void IRemoteProcedureCaller::OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) {
    delete data;
}
