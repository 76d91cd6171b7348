#pragma once
// A loopback JSON-RPC server over HTTPS for the server-channel tests: rpc_server.py with a
// certificate of the tests' throwaway CA (TestCertificates.h). One process per object, ended by
// its id when the object goes; tests make one per program and change its switches between cases.
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PythonServerProcess.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TestPaths.h"

namespace rpcserver {

class RpcServer {
public:
    // state: the fixture state (see rpc_server.py). plain: serve plain HTTP (benchmarks only).
    // bind: "HOST:PORT" to listen on instead of a free port of 127.0.0.1.
    explicit RpcServer(const std::string& state = R"({"suffix": "01234567890123456789"})", bool plain = false,
                       const std::string& bind = std::string()) {
        const testcerts::Certificates& certs = testcerts::certificates();
        if (!certs.ok) return;
        dir.write("state.json", state);
        setSwitches("{}");
        std::ofstream(logFile()).flush();
        std::vector<std::string> args{certs.certFile(), certs.keyFile(), dir / "state.json", switchesFile(), logFile(),
                                      plain ? "--plain" : ""};
        if (!bind.empty()) args.insert(args.end(), {"--bind", bind});
        process = std::make_unique<PythonServerProcess>(testpaths::sourceDir() + "/tests/support/rpc_server.py", args);
        port = process->getPort();
    }
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    bool ok() const { return port > 0; }
    int getPort() const { return port; }
    // The JSON-RPC address as the setting "serverRpcAddress" would hold it.
    std::string url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port) + "/rpc";
    }
    static std::string caFile() { return testcerts::certificates().caFile(); }
    static std::string foreignCaFile() { return testcerts::certificates().foreignCaFile(); }

    // Switches for the following requests, e.g. {"mode": "html"} (see rpc_server.py).
    void setSwitches(const std::string& json) const {
        const std::string tmp = switchesFile() + ".tmp";
        std::ofstream(tmp) << json;
        std::rename(tmp.c_str(), switchesFile().c_str());
    }
    // The fixture state as the server last wrote it (JSON text).
    std::string stateText() const {
        std::ifstream in(dir / "state.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every request body so far, in arrival order.
    std::vector<std::string> bodies() const {
        std::ifstream in(logFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string all = s.str();
        std::vector<std::string> out;
        size_t at = 0;
        for (size_t end; (end = all.find("\n\x1e\n", at)) != std::string::npos; at = end + 3)
            out.push_back(all.substr(at, end - at));
        return out;
    }

private:
    std::string switchesFile() const { return dir / "switches.json"; }
    std::string logFile() const { return dir / "requests.log"; }
    TempDir dir;
    std::unique_ptr<PythonServerProcess> process;
    int port = 0;
};

}  // namespace rpcserver

// Skips when python3 or openssl is missing (they are test dependencies; CI has them).
#define REQUIRE_RPC_SERVER(server)                                                         \
    if (!testcerts::haveTools()) GTEST_SKIP() << "python3 or openssl not available";        \
    ASSERT_TRUE(testcerts::certificates().ok) << "the test CA could not be made";          \
    ASSERT_TRUE((server).ok()) << "the JSON-RPC server did not start"
