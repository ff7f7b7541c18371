# Puts the statements of FILL where the generated publisher invites the user
# to set the sample's fields, writing IN to OUT.
file(READ ${IN} text)
file(READ ${FILL} fill)
set(marker "        // 在此处修改数据样本的内容\n")
string(FIND "${text}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "${IN}: no place to fill the sample in")
endif()
string(REPLACE "${marker}" "${marker}${fill}" text "${text}")
file(WRITE ${OUT} "${text}")
