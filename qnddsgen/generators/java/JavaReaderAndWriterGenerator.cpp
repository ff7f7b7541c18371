#include "JavaReaderAndWriterGenerator.h"

#include "GenerationContext.h"
#include "JavaNames.h"

bool JavaReaderAndWriterGenerator::generateScope(ModuleInfo* scope)
{
    javaOutputFolder(scope);
    return CodeGenerator::generateScope(scope);
}

void JavaReaderAndWriterGenerator::writePair(int kind, InfoRecord* definition, const ModuleInfo* scope,
                                             const std::string& name, const std::string& writerHead,
                                             const std::string& readerHead, bool imports)
{
    CodeWriter& writer = m_writer;
    CodeWriter& reader = m_readerWriter;
    writer.clear();
    reader.clear();
    writeJavaPackageLine(writer, kind, definition);
    writeJavaPackageLine(reader, kind, definition);
    if (imports) {
        writer << "import com.qndds.publication.DataWriterImpl;\n\n";
        reader << "import com.qndds.subscription.DataReaderImpl;\n\n";
    }
    writer << writerHead << "\n}";
    reader << readerHead << "\n}";
    const std::string folder = javaOutputFolder(scope) + "/";
    writeOutputFile(writer, folder + name + "DataWriter.java", 0);
    writeOutputFile(reader, folder + name + "DataReader.java", 0);
    writer.clear();
    reader.clear();
}

bool JavaReaderAndWriterGenerator::generateStruct(StructInfo* s)
{
    if (!s->nested)
        writePair(KindStruct, s, s->scope, s->name,
                  "public class " + s->name + "DataWriter extends DataWriterImpl<" + s->name + ">{",
                  "public class " + s->name + "DataReader extends DataReaderImpl<" + s->name + ", " + s->name + "Seq>{",
                  true);
    return true;
}

bool JavaReaderAndWriterGenerator::generateUnion(UnionInfo* u)
{
    if (!u->nested)
        writePair(KindUnion, u, u->scope, u->name,
                  "public class " + u->name + "DataWriter extends DataWriterImpl<" + u->name + ">{",
                  "public class " + u->name + "DataReader extends DataReaderImpl<" + u->name + ", " + u->name + "Seq>{",
                  true);
    return true;
}

bool JavaReaderAndWriterGenerator::generateTypedef(TypedefInfo* t)
{
    const TypeRef& target = t->target;
    bool nested = (target.kind == KindStruct && recordAs<StructInfo>(target)->nested) ||
        (target.kind == KindUnion && recordAs<UnionInfo>(target)->nested);
    // A nested type has no reader or writer to extend.
    if ((target.kind != KindStruct && target.kind != KindUnion) || nested)
        return true;
    const std::string base = javaReferenceName(target);
    writePair(KindTypedef, t, t->scope, t->name,
              "public class " + t->name + "DataWriter extends " + base + "DataWriter {",
              "public class " + t->name + "DataReader extends " + base + "DataReader {", false);
    return true;
}
