package com.qndds.rpc;

import com.qndds.rpc.idl.RequestHeader;

/** A request sample: it carries the identity the requester gives it. */
public interface QNDDSRequesterType {
    RequestHeader get_header();
}
