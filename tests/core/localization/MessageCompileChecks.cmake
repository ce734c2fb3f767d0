# Compiles small uses of messageKey() and message() and checks that the compiler
# accepts the right ones and rejects each mistake with the diagnostic that names it.
# Run with: cmake -DCXX=<compiler> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch> -P <this file>
cmake_minimum_required(VERSION 3.25)

set(prelude "#include \"core/localization/LocalizedMessage.h\"\n#include <string>\nusing namespace quillet;\n")

# name | the diagnostic expected ("" = must compile) | the expression compiled
set(cases
    "accepted||message(\"捕获停止：%@\", std::string(\"x\"))"
    "accepted_count||message(MessageKey::windowCount, 3)"
    "unknown_text|sourceTextIsNotInTheMessageList|messageKey(\"没有这条消息\")"
    "unknown_u8_text|sourceTextIsNotInTheMessageList|message(u8\"关闭 \")"
    "missing_argument|messageArgumentCountDiffersFromTheKey|message(\"捕获停止：%@\")"
    "extra_argument|messageArgumentCountDiffersFromTheKey|message(\"关闭\", 1)"
    "text_for_count|messageArgumentDoesNotFitItsKind|message(MessageKey::windowCount, \"3\")"
    "count_for_text|messageArgumentDoesNotFitItsKind|message(MessageKey::updateAvailable, 3)")

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 expected)
    list(GET fields 2 body)
    set(source "${WORK_DIR}/${name}.cpp")
    file(WRITE "${source}" "${prelude}auto f() { return ${body}; }\n")
    execute_process(COMMAND "${CXX}" -std=c++23 -fsyntax-only -I "${SOURCE_DIR}" "${source}"
                    RESULT_VARIABLE result ERROR_VARIABLE diagnostics OUTPUT_QUIET)
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            string(APPEND failures "${name}: rejected but should compile:\n${diagnostics}\n")
        endif()
    elseif(result EQUAL 0)
        string(APPEND failures "${name}: compiled but should be rejected\n")
    elseif(NOT diagnostics MATCHES "${expected}")
        string(APPEND failures "${name}: rejected without naming ${expected}:\n${diagnostics}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
