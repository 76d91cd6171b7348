// Remote calls on loopback. Peers: python's own clients on the same python servers (a plain
// socket client with json.JSONDecoder.raw_decode against jsonrpc_peer.py; http.client with
// keep-alive over the same TLS against rpc_server.py); ours should reach at least their rate.
// Also the idle CPU of the request worker and of a connected socket client (target: under 1 %).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "JsonRpcPeerKit.h"
#include "RpcServerKit.h"
#include "common/RPCValues.h"
#include "common/SimpleSockets.h"
#include "net/CURLRequestSender.h"
#include "net/JSONRPC2Client.h"
#include "net/RequestBasedJSONRPC2Client.h"
#include "net/URLRetriever.h"

namespace {

// Times small "echo" calls over loopback through two client stacks, one on a plain socket and one
// sending requests over TLS, next to python clients doing the same work. The C++ round trips issue
// their calls, then drive update() in a loop until the tally kept by the callbacks reaches its
// target, so the callbacks end each iteration. The python peers time themselves for about two
// seconds and report calls_per_s, which compares with the items per second here, not with their
// benchmark time. The last benchmark makes no calls and measures process CPU time across a sleep.
class Counter : public IRemoteProcedureCaller {
public:
    // The callback owns the result it is handed, so it must delete it or each call would leak one
    // value.
    void OnProcedureResult(IRPCValue* result, unsigned) override {
        ++answers;
        delete result;
    }
    // A failed call counts as an answer too; otherwise the loops waiting on answers would spin for
    // ever after an error.
    void OnProcedureError(int, const std::string&, IRPCValue* data, unsigned) override {
        ++answers;
        ++errors;
        delete data;
    }
    long answers = 0;
    long errors = 0;
};

// User plus system time of all threads in this process, child processes excluded. For example, 1 s
// 250000 µs user and 0 s 500000 µs system give 1.75.
double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs a python snippet and returns the number it prints (calls per second).
double pythonRate(const std::string& code) {
    // Must outlive the pclose below, since the script python runs lies in this folder.
    TempDir dir;
    const std::string script = dir.write("client.py", code);
    std::FILE* p = popen(("python3 " + script).c_str(), "r");
    if (p == nullptr) return 0;
    char out[64] = {};
    const size_t got = std::fread(out, 1, sizeof out - 1, p);
    pclose(p);
    // Text without a leading number converts to 0, so a script that fails before printing shows up
    // as a rate of 0.
    return std::atof(std::string(out, got).c_str());
}

void BM_SocketClientRoundTrips(benchmark::State& state) {
    rpcpeer::Peer peer(false, true);
    JSONRPC2Client client(true);
    client.connect(IPv4Address("127.0.0.1", static_cast<uint16_t>(peer.getPort())), IRPCClient::NO_PINGS, 60000,
                   5000, nullptr);
    while (client.getState() == IMinimalRPCClient::CONNECTING) client.update();
    Counter counter;
    for (auto _ : state) {
        // Read before the call goes out, so an answer counted during the call itself still ends
        // the wait.
        const long before = counter.answers;
        client.callRemoteProcedure("echo", {new LongValue(1)}, &counter, 1, true);
        while (counter.answers == before) {
            client.update();
            // Gives up the core without sleeping, as a sleep's granularity would be added to the
            // round trip.
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Real time, because much of a round trip is spent waiting on the peer, which this thread's CPU
// time would miss.
BENCHMARK(BM_SocketClientRoundTrips)->UseRealTime()->MinTime(2.0);

void BM_PythonSocketClientRoundTrips(benchmark::State& state) {
    rpcpeer::Peer peer(false, true);
    // raw_decode raises ValueError while the reply is incomplete, so the inner loop keeps
    // receiving until one whole JSON value has arrived.
    const std::string code =
        "import json,socket,time\n"
        "s=socket.create_connection(('127.0.0.1'," + std::to_string(peer.getPort()) + "))\n"
        "s.setsockopt(socket.IPPROTO_TCP,socket.TCP_NODELAY,1)\n"
        "d=json.JSONDecoder();n=0;t=time.time()\n"
        "while time.time()-t<2:\n"
        "    s.sendall(json.dumps({'jsonrpc':'2.0','method':'echo','params':[1],'id':n}).encode())\n"
        "    buf=''\n"
        "    while True:\n"
        "        buf+=s.recv(4096).decode()\n"
        "        try:\n"
        "            d.raw_decode(buf.strip());break\n"
        "        except ValueError: pass\n"
        "    n+=1\n"
        "print(n/(time.time()-t))\n";
    for (auto _ : state) state.counters["calls_per_s"] = pythonRate(code);
}
BENCHMARK(BM_PythonSocketClientRoundTrips)->Iterations(1)->UseRealTime();

void BM_ServerChannelFrames(benchmark::State& state) {
    // The function runs again for each argument and trial; the static keeps the global
    // initialisation to once per process.
    static const int initialised = initURLLibraryGlobally();
    (void)initialised;
    rpcserver::RpcServer server;
    TransferPolicy policy = CURLRequestSender::defaultPolicy();
    policy.caBundleFile = rpcserver::RpcServer::caFile();
    CURLRequestSender sender(server.url(), false, false, false, policy);
    RequestBasedJSONRPC2Client client(&sender, 1, true);
    Counter counter;
    const int perFrame = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The tally runs on across iterations, so the target is relative: with 250 answers so far
        // and 100 calls per frame, the wait ends at 350.
        const long target = counter.answers + perFrame;
        for (int i = 0; i < perFrame; ++i) client.callRemoteProcedure("echo", {new LongValue(i)}, &counter, 1, true);
        while (counter.answers < target) {
            client.update();
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
    // Errors also end the wait, so the rate alone would not reveal failing calls.
    state.counters["errors"] = static_cast<double>(counter.errors);
}
BENCHMARK(BM_ServerChannelFrames)->Arg(1)->Arg(100)->UseRealTime()->MinTime(2.0);

void BM_PythonHttpClientCalls(benchmark::State& state) {
    rpcserver::RpcServer server;
    const int perRequest = static_cast<int>(state.range(0));
    // Each POST carries perRequest calls, one per line. The reply is read to its end before the
    // next request, which http.client needs to reuse the connection.
    const std::string code =
        "import http.client,json,ssl,time\n"
        "c=ssl.create_default_context(cafile='" + rpcserver::RpcServer::caFile() + "')\n"
        "h=http.client.HTTPSConnection('127.0.0.1'," + std::to_string(server.getPort()) + ",context=c)\n"
        "n=0;t=time.time()\n"
        "while time.time()-t<2:\n"
        "    body=''.join(json.dumps({'jsonrpc':'2.0','method':'echo','params':[i],'id':i})+'\\n' for i in range(" +
        std::to_string(perRequest) + "))\n"
        "    h.request('POST','/rpc',body,{'Content-Type':'application/json'})\n"
        "    r=h.getresponse();r.read();n+=" + std::to_string(perRequest) + "\n"
        "print(n/(time.time()-t))\n";
    for (auto _ : state) state.counters["calls_per_s"] = pythonRate(code);
}
BENCHMARK(BM_PythonHttpClientCalls)->Arg(1)->Arg(100)->Iterations(1)->UseRealTime();

// CPU used by this process over 10 s while the request worker idles and a socket client holds
// an idle connection (no pings), as a share of one core.
void BM_IdleCpu(benchmark::State& state) {
    rpcpeer::Peer peer(false, true);
    CURLRequestSender sender("", false, false, false);
    for (auto _ : state) {
        RequestBasedJSONRPC2Client serverChannel(&sender, 1, true);
        JSONRPC2Client socketClient(true);
        socketClient.connect(IPv4Address("127.0.0.1", static_cast<uint16_t>(peer.getPort())), IRPCClient::NO_PINGS,
                             60000, 5000, nullptr);
        // Taken after both clients are set up, so their construction is not charged to the idle
        // period.
        const double start = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        // 0.05 s of CPU over the 10 s gives 0.5 percent.
        state.counters["cpu_percent"] = (cpuSeconds() - start) / 10.0 * 100.0;
    }
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
