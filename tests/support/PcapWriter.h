#pragma once
// RTPS messages wrapped in Ethernet/IPv4/UDP frames, written to a pcap file
// and decoded by tshark, for checks that our wire forms read as standard RTPS.
#include <cstdint>
#include <string>
#include <vector>

namespace omktest {

using PcapBytes = std::vector<uint8_t>;

// One UDP datagram 127.0.0.1:7410 -> 127.0.0.1:7400 in an Ethernet frame.
PcapBytes udpFrame(const PcapBytes& payload);

// A pcap file with one record per frame.
bool writePcap(const std::string& path, const std::vector<PcapBytes>& frames);

// True when tshark can be run here.
bool haveTshark();

// tshark's standard output over a capture file with the RTPS heuristic on,
// within 60 s; args follow the options (a redirection may end them). rc,
// when given, is tshark's exit status.
std::string tsharkRun(const std::string& file, const std::string& args, int* rc = nullptr);
// The verbose tshark decoding of the payloads (one datagram each) with the
// RTPS heuristic on; rc is tshark's exit status.
std::string tsharkDecode(const std::vector<PcapBytes>& payloads, int* rc);

}  // namespace omktest
