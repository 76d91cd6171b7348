#pragma once
// A throwaway certificate authority for the loopback HTTPS servers of the tests, made once per
// test program with the openssl tool: a CA, a server certificate it signed for 127.0.0.1,
// 127.0.0.2 and localhost, and a second CA that signed nothing the servers show (a "foreign"
// bundle, for the refused-certificate cases).
#include <cstdlib>
#include <string>

#include "TempDir.h"

namespace testcerts {

inline bool haveTools() {
    return std::system("command -v python3 >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") == 0;
}

struct Certificates {
    TempDir dir;
    bool ok = false;
    std::string caFile() const { return dir / "ca.pem"; }
    std::string foreignCaFile() const { return dir / "foreign.pem"; }
    std::string certFile() const { return dir / "server.pem"; }
    std::string keyFile() const { return dir / "server.key"; }

    Certificates() {
        const std::string d = dir.path();
        dir.write("ext.cnf", "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        const std::string ca = " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
        const std::string cmd = "cd '" + d + "' && openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj /CN=VantoraTestCA" + ca +
                                " && openssl req -x509" + ec + "-keyout foreign.key -out foreign.pem -days 2 -subj /CN=OtherCA" + ca +
                                " && openssl req" + ec + "-keyout server.key -out server.csr -subj /CN=localhost" +
                                " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
                                " -out server.pem -days 2 -extfile ext.cnf";
        ok = std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
    }
};

inline const Certificates& certificates() {
    static const Certificates made;
    return made;
}

}  // namespace testcerts
