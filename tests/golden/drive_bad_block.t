A sector flagged bad in its track's format but no longer in the table
(CLEARAST empties the table, and FORMAT was not run again): RDCHK reads it
as "Bad block detect" (080h in the error register) and appends it again.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 12 3 7 uncorrectable
@sh printf '\n\n\n1\n\n\nRDCHK 1\nEXIT\n' | rivuzaz --disk0 disk.img > mark.out 2> mark.err
@sh rivuzaz-disk defect disk.img 12 3 7 none
@args --disk0 disk.img
@stdin



1


CLEARAST
YES
RDCHK 1
EXIT
@check rivuzaz-disk show disk.img | grep -qx '  1 entries\|  1 entry'
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: Are you sure (YES/NO) [NO]: 
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12
Bad sector at Cyl 12, Head 3, Sector 7: appended to AST
\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aBad block detect error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	080h	011h	007h	00ch	000h	0a3h	051h
@status 0
