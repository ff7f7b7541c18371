// Untrusted blocks through the control-message parser into every packet
// instance: nothing may crash, throw past the parser's own short-block error,
// or allocate for a length the block cannot hold. A block that parses is
// encoded again and must parse back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

#include "AubCommonLib/AubTaskControl.h"
#include "AubCommonLib/AubTaskMonitor.h"

namespace {

// The frame of the catalogue's classes: header and payload alone.
template <class T>
class Packet : public aub::MessagePacket<T> {
public:
    Packet() : aub::MessagePacket<T>(aub::CT_MODEL, 0, 0) {}
    bool skipProjectId() const override { return true; }
};

template <class M>
void checkReencode(const M& parsed)
{
    M again;
    again.value() = parsed.value();
    again.header() = parsed.header();
    const base::CByteArray first = again.toBuffer();
    M back;
    aub::MessageParser parser(first);
    if (!parser.parse(back)) std::abort();
    if (back.toBuffer() != first) std::abort();
}

template <class M>
void parseAs(const base::CByteArray& block)
{
    M message;
    try {
        aub::MessageParser parser(block);
        if (parser.parse(message)) checkReencode(message);
    } catch (const std::runtime_error&) {
        // A block shorter than a header.
    }
    // The frame with project fields, through fromBuffer.
    aub::MessagePacket<typename M::ValueType> full(0, 0, 0);
    (void)full.fromBuffer(block);
}

// Every packet instance, then the classes the library receives.
typedef std::tuple<Packet<aub::ServerInfo>, Packet<aub::TaskInfo>, Packet<aub::ModelEntity>,
                   Packet<aub::ModelInitDesign>, Packet<aub::ModelInitDesignReplyData>, Packet<aub::ModelInitParam>,
                   Packet<aub::ReplyResult>, Packet<aub::TaskControlParameter>, Packet<aub::TaskControlResult>,
                   Packet<aub::ExecuteResult>, Packet<aub::EventContext>, Packet<aub::ModelRunRound>,
                   Packet<aub::ModelIOStatus>, Packet<aub::ModelCustomState>, Packet<aub::LogContext>,
                   Packet<long long>, aub::MsgServerInfo, aub::MsgTaskQuery, aub::MsgInitDesign, aub::MsgInitParam,
                   aub::MsgTaskCommand, aub::MsgTaskEvent, aub::MsgModelStatusReportIntervalSet>
    Messages;

template <size_t... I>
void dispatch(size_t kind, const base::CByteArray& block, std::index_sequence<I...>)
{
    ((kind == I ? parseAs<std::tuple_element_t<I, Messages>>(block) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t kinds = std::tuple_size<Messages>::value;
    const base::CByteArray block(reinterpret_cast<const char*>(data + 1), int(size - 1));
    dispatch(data[0] % kinds, block, std::make_index_sequence<std::tuple_size<Messages>::value>());
    return 0;
}
