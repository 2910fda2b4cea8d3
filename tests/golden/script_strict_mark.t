--strict with --echo: marking fails at EXIT (the track of the new sector
cannot be read), and the session stops at "Can't mark bad blocks. Try
again" without reading the next line (YES, which would try again): the
question's line is ended for it, one line on standard error names it, and
the status is 4. As after NO, the table is written and only that track's
flags are missing.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nBADSECTOR 20 1 3\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 5 0 7 uncorrectable
@args --disk0 disk.img --strict --echo
@stdin



2


BADSECTOR 5 0 2
EXIT
YES
@check rivuzaz-disk show disk.img > show.txt && grep -qx '    1: cylinder 5 head 0 sector 2, alternate block 1' show.txt && grep -qx '    2: cylinder 20 head 1 sector 3, alternate block 2' show.txt
@check grep -qx '  cylinder 20 head 1: interleave 7, bad-block IDs: 3' show.txt && ! grep -q 'cylinder 5 head 0: .*bad-block' show.txt
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 

Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 

Disk configuration filename [RIVUZAZ.CNF]: 
Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 2

Update Hard Disk driver file (Y/N) [NO]: 

Update Power Down program file (Y/N) [NO]: 

@include help
Cmd: BADSECTOR 5 0 2

Bad sector at Cyl 5, Head 0, Sector 2: appended to AST

Cmd: EXIT
Marking sectors found in AST
\aCan't mark bad blocks. Try again (YES/NO) [NO]: 
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	007h	005h	000h	0a0h	051h
rivuzaz: --strict: stopped at "Can't mark bad blocks. Try again (YES/NO)"
@status 4
