# korvalune_exact_rounding (<target>...)
# Every product and sum rounded on its own (no fused multiply-add), for code whose bits are compared
# with another width of the same operations or with a plain transcription of them.
function (korvalune_exact_rounding)
    foreach (target ${ARGN})
        target_compile_options (${target} PRIVATE -ffp-contract=off)
    endforeach()
endfunction()
