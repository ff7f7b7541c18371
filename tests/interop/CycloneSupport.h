#pragma once
// Starting a program on Eclipse Cyclone DDS as an outside peer: its standard
// input and output on the test's channel, kept to the loopback.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PeerProcess.h"

namespace interoptest {

// The peer keeps to the loopback, where the test's namespace routes multicast.
const char* const kCycloneConfig =
    "<CycloneDDS><Domain id=\"any\"><General><Interfaces>"
    "<NetworkInterface name=\"lo\" multicast=\"true\"/></Interfaces></General>"
    "<Discovery><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
    "<Tracing><Verbosity>warning</Verbosity><OutputFile>stderr</OutputFile></Tracing>"
    "</Domain></CycloneDDS>";

inline bool startCyclonePeer(omktest::PeerProcess& peer, const char* exe, const std::vector<std::string>& args)
{
    return peer.start([&](const omktest::PeerProcess::Channel& c) {
        if (dup2(c.in, 0) < 0 || dup2(c.out, 1) < 0) return 127;
        setenv("CYCLONEDDS_URI", kCycloneConfig, 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe, argv.data());
        return 127;
    });
}

}  // namespace interoptest
