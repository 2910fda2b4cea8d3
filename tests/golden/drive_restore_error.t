A drive that never finds track 0 on a prepared disk: the restore itself
passes its seek wait, so the error shows at the first decode of the error
register, "Restore error" (track 0 not found, 002h) when set-up reads block
0's table; DUMP reports it and returns, FORMAT reports it on the first
track and stops, RDCHK reports it and aborts, and EXIT does not save.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk fault disk.img restore-error
@args --disk0 disk.img
@stdin



1


DUMP 3 1 2
FORMAT 1
YES
RDCHK 1
EXIT
@check rivuzaz-disk show disk.img | grep -q 'no bad-sector table record' || rivuzaz-disk show disk.img | grep -qx '  0 entries'
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 1...
\rCyl:   8
Cmd: 
Checking logical drive 1...
\rCyl:   8
Bad sector at Cyl 8, Head 0, Sector 0: 
Cmd: \
@stderr
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	000h	002h	003h	000h	0a1h	051h
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	011h	00eh	008h	000h	0a0h	051h
\aFormat error - aborting
\aAST invalid, can't append to AST
\aRestore error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	002h	011h	000h	008h	000h	0a0h	051h
** Aborting **
@status 0
