// The TCP client link to a device with a network interface.
#pragma once

#include "devlink/Transport.h"

#include <atomic>
#include <cstdint>
#include <string>

class TTcpTransport : public TTransport {
public:
    static constexpr uint16_t kDefaultPort = 54520;

    // The port text is an IPv4 address, optionally followed by ":port".
    explicit TTcpTransport(std::string address);
    ~TTcpTransport() override;

    static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);

    // Starts the connection and waits up to about a second for it; false when it did not come up
    // (the link then searches, and its probes fail).
    bool Open() override;
    void Close() override;
    // Sends every byte or fails (0, and the link is broken).
    int Send(const uint8_t* bytes, int count) override;
    // Gathers bytes until count have arrived, the time-out has passed or the peer has closed.
    int Read(uint8_t* destination, int count, int timeoutMs) override;
    // Takes whatever the socket holds without waiting.
    int DiscardInput(uint8_t* seen, int room) override;
    // The next bytes of the stream are the next answer.
    bool AwaitNextAnswer(int timeoutMs) override { return timeoutMs > 0 && m_Connected.load(); }
    void Interrupt() override;
    // A send or receive has failed, or the socket reports an error (the peer reset it) while the
    // link is idle. A clean close by the peer is no error.
    bool Broken() const override;

    bool Connected() const { return m_Connected.load(); }

private:
    std::string m_Address;
    std::atomic<int> m_Socket{-1};
    std::atomic<bool> m_Connected{false};
    mutable std::atomic<bool> m_Broken{false};
};
