#include "OMKKernel/OMKModelBase.h"

#include "OMKModelBaseImp.h"

namespace omk {

// Seam: the runtime's model object is created and registered here once the
// model object exists; until then a model class holds none.
ModelBase::ModelBase(const TypeInfo& info) : d(nullptr)
{
    (void)info;
}

ModelBase::~ModelBase()
{
    d = nullptr;
}

DataReader::DataReader(const char* typeUuid) : d(new DataReaderImp)
{
    static_cast<DataReaderImp*>(d)->m_typeUuid = typeUuid != nullptr ? typeUuid : OMK_UUID_VOID;
}

DataReader::~DataReader()
{
    delete static_cast<DataReaderImp*>(d);
}

const char* DataReader::getTypeUuid() const
{
    return static_cast<const DataReaderImp*>(d)->m_typeUuid;
}

DataWriter::DataWriter(const char* typeUuid) : d(new DataWriterImp)
{
    static_cast<DataWriterImp*>(d)->m_typeUuid = typeUuid != nullptr ? typeUuid : OMK_UUID_VOID;
}

DataWriter::~DataWriter()
{
    delete static_cast<DataWriterImp*>(d);
}

const char* DataWriter::getTypeUuid() const
{
    return static_cast<const DataWriterImp*>(d)->m_typeUuid;
}

}  // namespace omk
