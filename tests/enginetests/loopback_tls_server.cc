/*
 * Runs the TLS test server as a Node.js process on the host through RunOnHost. Start makes a
 * temporary directory and has openssl create a self-signed authority and a leaf certificate signed
 * by it. It then writes the server script there, starts the script detached, and polls for the
 * port file the script writes. The script logs each request URL to requests.log, which
 * RequestedPaths reads back. The certificate readers use the same directory, so they need a Start
 * that succeeded and no Stop since. Stop kills the recorded process and deletes the directory.
 */
#include "loopback_tls_server.h"

#include <windows.h>

#include <sstream>

#include "devtools/base64.h"
#include "host_shell.h"

namespace enginetest {

namespace {

// The port is written to port.tmp and then renamed, so the polling in Start never reads a partly
// written number. Listening on port 0 lets the system pick the port.
const char kServerScript[] =
    "const https = require('https'), fs = require('fs');\n"
    "const server = https.createServer({key: fs.readFileSync('leaf.key'),\n"
    "    cert: fs.readFileSync('chain.pem')}, (request, response) => {\n"
    "  fs.appendFileSync('requests.log', request.url + '\\n');\n"
    "  response.writeHead(200, {'Content-Type': 'text/html'});\n"
    "  response.end('<html><head><title>Secure</title></head>'\n"
    "      + '<body>secure page</body></html>');\n"
    "});\n"
    "server.listen(0, '127.0.0.1', () => {\n"
    "  fs.writeFileSync('port.tmp', String(server.address().port));\n"
    "  fs.renameSync('port.tmp', 'port');\n"
    "});\n";

// The DER form of a PEM file of the server directory, via base64.
std::string DerOf(const std::string& dir, const std::string& pem) {
  // base64 -w0 puts the DER bytes on one line of text so they can pass through the shell's output,
  // and Base64Decode turns them back into bytes.
  std::string base64 =
      Trimmed(RunOnHost("cd '" + dir + "' && openssl x509 -in " + pem +
                        " -outform DER | base64 -w0"));
  std::string der;
  devtools::Base64Decode(base64, &der);
  return der;
}

}  // namespace

LoopbackTlsServer::~LoopbackTlsServer() {
  Stop();
}

bool LoopbackTlsServer::Start() {
  dir_ = Trimmed(RunOnHost("mktemp -d"));
  // mktemp prints an absolute path. Anything else, such as "<timeout>", is treated as failure.
  if (dir_.empty() || dir_[0] != '/')
    return false;
  std::string subject = std::string("/O=Kovrel Tests/CN=") + kSubject;
  std::string issuer = std::string("/O=Kovrel Tests/CN=") + kIssuer;
  // Key generation gets a 30 s timeout. The output is not checked here; if a step fails, the
  // server never writes its port, and the polling below gives up. chain.pem holds the leaf first,
  // then the authority.
  RunOnHost("cd '" + dir_ +
                "' && "
                "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key "
                "-out ca.pem -days 30 -subj '" +
                issuer +
                "' && "
                "openssl req -newkey rsa:2048 -nodes -keyout leaf.key "
                "-out leaf.csr -subj '" +
                subject +
                "' && "
                "openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key "
                "-set_serial 0x" +
                kSerial +
                " -days 30 -out leaf.pem && "
                "cat leaf.pem ca.pem > chain.pem",
            30000);
  std::string script = kServerScript;
  std::string escaped;
  // Each single quote becomes '\'' (close the quote, add an escaped quote, reopen it), so the
  // script survives inside the single-quoted printf argument.
  for (char c : script) {
    if (c == '\'')
      escaped += "'\\''";
    else
      escaped += c;
  }
  // setsid starts node in a session of its own with its streams redirected. $! is the background
  // job's process id, which is echoed and kept for Stop.
  pid_ = Trimmed(RunOnHost(
      "cd '" + dir_ + "' && printf '%s' '" + escaped +
      "' > server.js && "
      "{ setsid node server.js >server.out 2>&1 </dev/null & echo $!; }"));
  // Polls every 100 ms, about 100 tries, for up to 10 s.
  for (int waited = 0; waited < 10000; waited += 100) {
    std::string port =
        Trimmed(RunOnHost("cat '" + dir_ + "/port' 2>/dev/null"));
    if (!port.empty()) {
      port_ = atoi(port.c_str());
      // atoi returns 0 for text that is not a number, which makes Start return false.
      return port_ > 0;
    }
    Sleep(100);
  }
  return false;
}

void LoopbackTlsServer::Stop() {
  // The kill runs only when pid_ is all digits, so nothing else reaches the command line.
  if (!pid_.empty() &&
      pid_.find_first_not_of("0123456789") == std::string::npos)
    RunOnHost("kill " + pid_ + " 2>/dev/null; true");
  pid_.clear();
  // Only a directory under /tmp/ is removed.
  if (!dir_.empty() && dir_.compare(0, 5, "/tmp/") == 0)
    RunOnHost("rm -rf -- '" + dir_ + "'");
  dir_.clear();
  port_ = 0;
}

std::string LoopbackTlsServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackTlsServer::RequestedPaths() {
  std::vector<std::string> paths;
  std::istringstream lines(
      RunOnHost("cat '" + dir_ + "/requests.log' 2>/dev/null; true"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty())
      paths.push_back(line);
  }
  return paths;
}

std::string LoopbackTlsServer::ServerDer() {
  return DerOf(dir_, "leaf.pem");
}

std::string LoopbackTlsServer::AuthorityDer() {
  return DerOf(dir_, "ca.pem");
}

std::string LoopbackTlsServer::ServerNotBefore() {
  return Trimmed(
      RunOnHost("cd '" + dir_ +
                "' && date -u -d \"$(openssl x509 -in leaf.pem "
                "-noout -startdate | cut -d= -f2)\" '+%Y-%m-%d %H:%M:%S'"));
}

}  // namespace enginetest
