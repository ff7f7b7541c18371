package com.qndds.rpc;

import com.qndds.rpc.idl.ReplyHeader;

/** A reply sample: it carries the identity of the request it answers. */
public interface QNDDSReplierType {
    ReplyHeader get_header();
}
