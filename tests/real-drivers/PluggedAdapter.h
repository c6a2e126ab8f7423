/*
 * Plugs a simulated USB adapter in through the host for as long as one object lives, and unplugs
 * it when the object goes. The constructor sends a "plug" request made of the name, the serial and
 * any simulator arguments, then waits up to 30 s for a ttyUSB node with that serial; Tty and Com
 * name that node. Unplug asks the host only while the adapter counts as plugged, so the destructor
 * after an explicit Unplug sends nothing more. Copying is deleted so that a single object owns
 * each unplug.
 */
#pragma once

#include "tests/real-drivers/HostLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora::test {

// An adapter plugged in for one test, and gone after it.
class PluggedAdapter {
public:
    PluggedAdapter(std::string name, std::string serial,
                   const std::vector<std::string> &simArgs = {})
        : m_name(std::move(name)), m_serial(std::move(serial)) {
        std::string request = "plug " + m_name + " " + m_serial;
        for (const std::string &arg : simArgs) {
            request += " " + arg;
        }
        // When the host refuses, m_plugged stays false and Unplug never asks the host to unplug
        // what was not plugged.
        m_plugged = AskHost(request);
        EXPECT_TRUE(m_plugged) << request;
        EXPECT_TRUE(WaitUntil([&] { return UsbTtyWithSerial(m_serial).has_value(); },
                              std::chrono::seconds(30)))
            << m_serial << " did not come up";
        // With no node up, a fixed name stands in so that Tty and Com still return something and
        // later checks fail rather than throw on an empty optional.
        m_tty = UsbTtyWithSerial(m_serial).value_or("ttyUSB63");
    }
    ~PluggedAdapter() { Unplug(); }
    PluggedAdapter(const PluggedAdapter &) = delete;
    PluggedAdapter &operator=(const PluggedAdapter &) = delete;

    bool Unplug() {
        if (!m_plugged) {
            return true;
        }
        // Cleared before asking, so a failed unplug is reported once and the destructor does not
        // send it again.
        m_plugged = false;
        const bool done = AskHost("unplug " + m_name);
        EXPECT_TRUE(done) << "unplug " << m_name;
        return done;
    }
    const std::string &Tty() const { return m_tty; }
    std::string Com() const { return ComOfUsbTty(m_tty); }
    const std::string &Name() const { return m_name; }

private:
    std::string m_name;
    std::string m_serial;
    std::string m_tty;
    bool m_plugged = false;
};

} // namespace pelmora::test
