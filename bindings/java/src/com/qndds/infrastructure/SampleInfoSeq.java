package com.qndds.infrastructure;

public class SampleInfoSeq extends QNSequence<SampleInfo> {
    protected Object[] alloc_element(int length) {
        SampleInfo[] result = new SampleInfo[length];
        for (int i = 0; i < length; ++i) {
            result[i] = new SampleInfo();
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle) {
        return ((SampleInfo) dstEle).copy((SampleInfo) srcEle);
    }

    public void pull_from_nativeI(long nativeSeq) {
    }

    public void push_to_nativeI(long nativeSeq) {
    }
}
