// qntlsim: a simulated encoder for trying the program and the device-link library without
// hardware. Prints "TCP port: <port>" and/or "PTY: <path>", then "ready"; runs until it is
// killed or its standard input closes. Lines on standard input, for tests that drive a running
// simulator:
//   faults [RULE]...      the fault plan from now on ("faults none" or no rule: no faults);
//                         answers "faults: ok" or "faults: <error>"
//   memory START COUNT    answers "memory: " and the COUNT bytes of the device memory from
//                         START in hexadecimal

#include "tests/devsim/Simulator.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

int usage(const char* message = nullptr) {
    if (message) {
        std::cerr << "qntlsim: " << message << "\n";
    }
    std::cerr
        << "usage: qntlsim TYPEFILE [--tcp PORT] [--pty] [--adapter none|echo|adapteronly]\n"
           "               [--device-number N] [--fault RULE]... [--seed N] [--baud RATE]\n"
           "               [--gen NUMBER=GENERATOR]... [--hash-device] [--save-result N]\n"
           "               [--save-delay MS] [--loader-busy N] [--cam NUMBER:INDEX=VALUE]...\n"
           "  --tcp 0 picks a free port; --pty opens a pseudo-terminal pair.\n"
           "  fault RULE: KIND[:ARG][@NUMBER|@probe][#N][~P][*COUNT], KIND one of silence,\n"
           "    late, badcrc, wrongdev, notff, wrongtype, timeout, shortn, overlong, truncate,\n"
           "    split, drop, resetsilence, zqiclen, stray, strayfirst; none: no fault\n"
           "  GENERATOR: ramp:FROM,TO,STEP | sine:AMPLITUDE,PERIOD[,OFFSET] | toggle:A,B |\n"
           "    counter | static\n"
           "  --cam: a cam value the device holds, NUMBER 0x6001 (start) or 0x6002 (end),\n"
           "    INDEX cam * 256 + track\n";
    return 2;
}

std::optional<long long> number(const char* text) {
    auto value = qntlsim::lenientInteger(text);
    if (!value) {
        return std::nullopt;
    }
    return *value;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t\r", at);
        if (begin == std::string::npos) {
            break;
        }
        const std::size_t end = line.find_first_of(" \t\r", begin);
        result.push_back(line.substr(begin, end == std::string::npos ? end : end - begin));
        at = end == std::string::npos ? line.size() : end;
    }
    return result;
}

// One line of standard input: a command for the running simulator.
void command(qntlsim::Simulator& simulator, unsigned seed, const std::string& line) {
    const std::vector<std::string> word = words(line);
    if (word.empty()) {
        return;
    }
    if (word[0] == "faults") {
        qntlsim::FaultPlan plan(seed);
        std::string error;
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (!plan.add(word[i], &error)) {
                std::cout << "faults: " << error << std::endl;
                return;
            }
        }
        simulator.device().setFaults(std::move(plan));
        std::cout << "faults: ok" << std::endl;
    } else if (word[0] == "memory" && word.size() == 3) {
        const auto start = number(word[1].c_str());
        const auto count = number(word[2].c_str());
        if (!start || !count || *start < 0 || *start > 0xFFFFFFFFLL || *count < 0 ||
            *count > 0x1000000) {
            std::cout << "memory: bad range" << std::endl;
            return;
        }
        static const char digits[] = "0123456789abcdef";
        const auto bytes = simulator.device().readMemory(static_cast<std::uint32_t>(*start),
                                                         static_cast<std::size_t>(*count));
        std::string text;
        text.reserve(bytes.size() * 2);
        for (const std::uint8_t byte : bytes) {
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
        std::cout << "memory: " << text << std::endl;
    } else {
        std::cout << "unknown command " << word[0] << std::endl;
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace qntlsim;
    std::string typeFilePath;
    std::optional<long long> tcpPort;
    bool pty = false;
    LinkOptions link;
    DeviceConfig config;
    std::vector<std::string> faultSpecs;
    std::vector<std::pair<std::uint16_t, Generator>> generators;
    struct CamPreset {
        std::uint16_t number;
        std::uint16_t index;
        std::int32_t value;
    };
    std::vector<CamPreset> cams;
    unsigned seed = 1;

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto numeric = [&](long long low, long long high) -> std::optional<long long> {
            const char* text = next();
            auto value = text ? number(text) : std::nullopt;
            if (!value || *value < low || *value > high) {
                return std::nullopt;
            }
            return value;
        };
        if (option == "--tcp") {
            if (!(tcpPort = numeric(0, 65535))) {
                return usage("--tcp needs a port from 0 to 65535");
            }
        } else if (option == "--pty") {
            pty = true;
        } else if (option == "--adapter") {
            const char* text = next();
            auto model = text ? parseAdapterModel(text) : std::nullopt;
            if (!model) {
                return usage("--adapter takes none, echo or adapteronly");
            }
            link.adapter = *model;
        } else if (option == "--device-number") {
            auto value = numeric(0, 255);
            if (!value) {
                return usage("--device-number needs a number from 0 to 255");
            }
            config.deviceNumber = static_cast<std::uint8_t>(*value);
        } else if (option == "--fault") {
            const char* text = next();
            if (!text) {
                return usage("--fault needs a ruleText");
            }
            faultSpecs.emplace_back(text);
        } else if (option == "--seed") {
            auto value = numeric(0, 0xFFFFFFFFLL);
            if (!value) {
                return usage("--seed needs a number");
            }
            seed = static_cast<unsigned>(*value);
        } else if (option == "--baud") {
            auto value = numeric(110, 230400);
            if (!value) {
                return usage("--baud needs a rate");
            }
            link.baudRate = static_cast<int>(*value);
        } else if (option == "--gen") {
            const char* text = next();
            const std::string ruleText = text ? text : "";
            const std::size_t equals = ruleText.find('=');
            auto parameter = equals == std::string::npos
                                 ? std::nullopt
                                 : number(ruleText.substr(0, equals).c_str());
            auto generator = equals == std::string::npos
                                 ? std::nullopt
                                 : Generator::parse(ruleText.substr(equals + 1));
            if (!parameter || *parameter < 0 || *parameter > 0xFFFF || !generator) {
                return usage("--gen needs NUMBER=GENERATOR");
            }
            generators.emplace_back(static_cast<std::uint16_t>(*parameter), *generator);
        } else if (option == "--cam") {
            const char* text = next();
            const std::string camText = text ? text : "";
            const std::size_t colon = camText.find(':');
            const std::size_t equals = camText.find('=');
            const bool shaped =
                colon != std::string::npos && equals != std::string::npos && colon < equals;
            auto camNumber = shaped ? number(camText.substr(0, colon).c_str()) : std::nullopt;
            auto camIndex = shaped ? number(camText.substr(colon + 1, equals - colon - 1).c_str())
                                   : std::nullopt;
            auto camValue = shaped ? number(camText.substr(equals + 1).c_str()) : std::nullopt;
            if (!camNumber || !hasCamIndex(static_cast<std::uint16_t>(*camNumber)) || !camIndex ||
                *camIndex < 0 || *camIndex > 0xFFFF || !camValue || *camValue < INT32_MIN ||
                *camValue > INT32_MAX) {
                return usage("--cam needs NUMBER:INDEX=VALUE with NUMBER 0x6001 or 0x6002");
            }
            cams.push_back({static_cast<std::uint16_t>(*camNumber),
                            static_cast<std::uint16_t>(*camIndex),
                            static_cast<std::int32_t>(*camValue)});
        } else if (option == "--hash-device") {
            config.probeResult = 72;
        } else if (option == "--save-result") {
            auto value = numeric(0, 0xFFFF);
            if (!value) {
                return usage("--save-result needs a number");
            }
            config.saveResult = static_cast<std::uint16_t>(*value);
        } else if (option == "--save-delay") {
            auto value = numeric(0, 60000);
            if (!value) {
                return usage("--save-delay needs milliseconds");
            }
            config.saveDelay = std::chrono::milliseconds(*value);
        } else if (option == "--loader-busy") {
            auto value = numeric(0, 1000000);
            if (!value) {
                return usage("--loader-busy needs a count");
            }
            config.loaderBusyAnswers = static_cast<int>(*value);
        } else if (option == "--help" || option == "-h") {
            return usage();
        } else if (!option.empty() && option[0] == '-') {
            return usage(("unknown option " + option).c_str());
        } else if (typeFilePath.empty()) {
            typeFilePath = option;
        } else {
            return usage("only one type file");
        }
    }
    if (typeFilePath.empty()) {
        return usage("no type file");
    }
    if (!tcpPort && !pty) {
        return usage("give --tcp PORT, --pty or both");
    }

    std::string error;
    auto typeFile = SimTypeFile::load(typeFilePath, &error);
    if (!typeFile) {
        std::cerr << "qntlsim: " << error << "\n";
        return 1;
    }
    FaultPlan faults(seed);
    for (const std::string& ruleText : faultSpecs) {
        if (!faults.add(ruleText, &error)) {
            return usage(error.c_str());
        }
    }

    Simulator simulator(*typeFile, config, link, std::move(faults));
    for (const auto& [parameter, generator] : generators) {
        if (!simulator.device().setGenerator(parameter, generator)) {
            std::cerr << "qntlsim: parameter " << parameter << " is not in the type file\n";
            return 1;
        }
    }
    for (const CamPreset& cam : cams) {
        if (!simulator.device().setCamValue(cam.number, cam.index, cam.value)) {
            std::cerr << "qntlsim: the type file has no cam " << cam.index << "\n";
            return 1;
        }
    }
    if (tcpPort) {
        auto port = simulator.startTcp(static_cast<std::uint16_t>(*tcpPort), &error);
        if (!port) {
            std::cerr << "qntlsim: " << error << "\n";
            return 1;
        }
        std::cout << "TCP port: " << *port << std::endl;
    }
    if (pty) {
        auto path = simulator.startPty(&error);
        if (!path) {
            std::cerr << "qntlsim: " << error << "\n";
            return 1;
        }
        std::cout << "PTY: " << *path << std::endl;
    }
    std::cout << "ready" << std::endl;

    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::string input;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents != 0) {
            break;
        }
        if (fds[0].revents != 0) {
            char chunk[256];
            const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (count <= 0) {
                break;
            }
            input.append(chunk, static_cast<std::size_t>(count));
            for (std::size_t end = input.find('\n'); end != std::string::npos;
                 end = input.find('\n')) {
                command(simulator, seed, input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
    }
    simulator.stop();
    return 0;
}
