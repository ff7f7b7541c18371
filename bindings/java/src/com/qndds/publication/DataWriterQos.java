package com.qndds.publication;

import com.qndds.infrastructure.EndpointQos;

/** A writer's QoS: the policies the binding carries to the library. */
public class DataWriterQos extends EndpointQos {
}
