#pragma once

// The simulated device on its lines: a TCP server on the loopback interface and a
// pseudo-terminal pair, optionally behind a PC adapter that echoes every byte it is sent.
//
//   auto typeFile = qntlsim::SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
//   qntlsim::FaultPlan faults;
//   faults.add("silence@0x1000#3");                // the third read of 0x1000 goes unanswered
//   qntlsim::Simulator sim(*typeFile, {}, {qntlsim::AdapterModel::None, 38400}, faults);
//   sim.device().setGenerator(0x1000, *qntlsim::Generator::parse("ramp:0,4095,16"));
//   auto port = sim.startTcp(0);                     // "127.0.0.1:<port>" for the library
//   auto path = sim.startPty();                      // the serial port text for the library
//   ... run the library ...
//   sim.waitForRequests(7, 5s); sim.requests();      // what the library sent, decoded

#include "tests/devsim/SimDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>

namespace qntlsim {

enum class AdapterModel {
    None,        // the device alone on the line
    Echo,        // a PC adapter that echoes every byte, with the device behind it
    AdapterOnly, // a PC adapter that echoes every byte, no device connected
};

std::optional<AdapterModel> parseAdapterModel(const std::string& text);

struct LinkOptions {
    AdapterModel adapter = AdapterModel::None;
    int baudRate = 9600; // the pseudo-terminal: the device understands only this line speed
};

class Simulator {
public:
    explicit Simulator(SimTypeFile typeFile, DeviceConfig config = {}, LinkOptions link = {},
                       FaultPlan faults = FaultPlan());
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    SimDevice& device() { return device_; }

    // Listens on 127.0.0.1; port 0 picks a free port. Returns the port, nothing on failure.
    std::optional<std::uint16_t> startTcp(std::uint16_t port = 0, std::string* error = nullptr);
    // Opens a pseudo-terminal pair; returns the path of the side the library opens.
    std::optional<std::string> startPty(std::string* error = nullptr);
    void stop();

    // Every request the device side decoded, in order of arrival. Bytes at a wrong line speed
    // never become requests.
    std::vector<Request> requests() const;
    void clearRequests();
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Bytes that arrived on the pseudo-terminal while its line speed was not the device's.
    std::size_t bytesAtWrongSpeed() const { return wrongSpeedBytes_; }
    // Connections the TCP server has accepted so far.
    int connections() const { return connections_; }
    // Aborts every open TCP connection with a reset (RST), as a device that crashes or a cable
    // pulled at a switch; the next connection is served again.
    void resetConnections() { ++resetGeneration_; }

private:
    void acceptLoop();
    void serve(int fd, bool pty);
    bool lineSpeedMatches() const;
    bool sendAll(int fd, const std::uint8_t* bytes, std::size_t count);
    bool sendReply(int fd, const Reply& reply);
    bool pause(std::chrono::milliseconds duration); // false when stopping
    void record(const Request& request);

    SimDevice device_;
    LinkOptions link_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int listenFd_ = -1;
    int ptyMaster_ = -1;
    int ptySlave_ = -1;
    std::thread acceptThread_;
    std::thread ptyThread_;
    std::mutex clientsMutex_;
    struct Client {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Client> clients_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> wrongSpeedBytes_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> resetGeneration_{0};

    mutable std::mutex requestsMutex_;
    mutable std::condition_variable requestsChanged_;
    std::vector<Request> requests_;
};

} // namespace qntlsim
