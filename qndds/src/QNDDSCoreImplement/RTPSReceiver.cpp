/*
 * Tracks the context that later submessages of a message are read in. RTPSReceiverReset comes
 * first, and the INFO handlers then adjust destination and time stamp.
 */
#include "RTPSReceiver.h"

#include <string.h>

#include "VendorTimeForm.h"

void RTPSReceiverReset(RTPSReceiver* self, const RTPSMsgHeader* header)
{
    if (self == NULL || header == NULL) {
        return;
    }
    // The vendor id copied here later decides how time stamps are converted, so the reset must
    // precede them.
    self->m_header = *header;
    self->m_destGuidPrefix = self->m_localPrefix;
    self->m_haveTimestamp = false;
    self->m_isLastSubMsg = false;
}

void RTPSReceiverRecvInfoDst(RTPSReceiver* self, const InfoDestination* subMsg)
{
    if (self == NULL || subMsg == NULL) {
        return;
    }
    // An unknown prefix names no particular participant, so the submessages count as meant for
    // this one.
    if (memcmp(&subMsg->m_prefix, &GUIDPREFIX_UNKNOWN_VALUE, sizeof(GuidPrefix_t)) == 0) {
        self->m_destGuidPrefix = self->m_localPrefix;
    } else {
        self->m_destGuidPrefix = subMsg->m_prefix;
    }
}

void RTPSReceiverRecvInfoTimeStampMsg(RTPSReceiver* self, const InfoTimeStamp* subMsg)
{
    if (self == NULL || subMsg == NULL) {
        return;
    }
    if ((subMsg->m_header.m_subMsgFlags & INFOTS_INVALID_FLAG) != 0) {
        // The old m_timestamp value stays in place, so readers must check m_haveTimestamp first.
        self->m_haveTimestamp = false;
    } else {
        RTPSReceiverRecvInfoTimeStamp(self, &subMsg->m_value);
    }
}

void RTPSReceiverRecvInfoTimeStamp(RTPSReceiver* self, const DDS_Time_t* ts)
{
    if (self == NULL || ts == NULL) {
        return;
    }
    self->m_haveTimestamp = true;
    // Time stamps of other vendors come as seconds and a fraction.
    self->m_timestamp = RTPSVendorWritesFraction(&self->m_header.m_vendorId) ? DurationFromFraction(ts) : *ts;
}

void RTPSReceiverRecvInfoReply(RTPSReceiver* self, const InfoReply* msg)
{
    (void)self;
    (void)msg;
}

void RTPSReceiverRecvInfoSource(RTPSReceiver* self, const InfoSource* msg)
{
    (void)self;
    (void)msg;
}
